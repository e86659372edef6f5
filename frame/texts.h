// The program's own texts outside its windows (the command line, its errors,
// the lines on stderr) in the user's language: Russian under a Russian
// locale, English otherwise; the windows are Russian whatever the locale.
// The composition root loads the translation compiled into the program; the
// texts are read without an application object, since the command line is
// answered before one exists (or without one at all, as --summary is).
#pragma once

#include <QString>

// Loads the translation ":/i18n/NAME_LANG.qm" for the language of the locale
// the process was started in, where the program carries one. Call once, first.
void LoadProgramTexts(const QString &name);

// `source` (English) in the user's language. `context` names the module the
// text belongs to, as in the .ts file. Without a translation for the
// language (or before LoadProgramTexts) the English stands.
QString Say(const char *context, const char *source);
