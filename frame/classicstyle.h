// The plain "Windows" style of Qt, one for the whole program: the classic look
// the quiz was designed with, for the controls that are drawn that way.
#pragma once

class QStyle;

// Null when Qt has no such style.
QStyle *ClassicStyle();
