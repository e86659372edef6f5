// What the build made for the program to read where it lies: the bytes of a
// resource stored unpacked (quiz_pictures and the buttons' glyphs in
// frame/CMakeLists.txt), valid as long as the program runs.
#pragma once

#include <QByteArrayView>
#include <QString>

// Empty where there is no such resource, or it is stored packed.
QByteArrayView UnpackedResource(const QString &path);
