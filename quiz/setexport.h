// The built-in ten written out as a teacher's set: a GIFT file and the
// pictures it names, a start for a set of one's own.
#pragma once

#include <QString>

struct TExported {
    QString File;  // the GIFT file written
    QString Error; // empty on success; then nothing was overwritten
};

inline constexpr const char *kExportedFileName = "arithquiz.gift";

// Creates `folder` if need be. Files already there are never overwritten: a
// teacher's edited copy is not lost to a second export.
TExported ExportBuiltInSet(const QString &folder);
