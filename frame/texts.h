// The program's own texts outside its windows (the command line, its errors,
// the lines on stderr) in the user's language: Russian under a Russian
// locale, English otherwise. The windows are Russian whatever the locale.
// The Russian texts are arithquiz_ru.ts, compiled into the program; they are
// read without an application object, since the command line is answered
// before one exists (or without one at all, as --summary is).
#pragma once

#include <QString>

// `source` (English) in the user's language. `context` names the module the
// text belongs to, as in the .ts file. Where the program carries no Russian
// texts (a test of a lower layer) the English stands.
QString Say(const char *context, const char *source);

// The language Say speaks: "ru" or "en".
QString SaidLanguage();
