#include "frame/groupbox.h"

#include "frame/classicstyle.h"

#include <QStyle>

// Drawn the classic way, by the plain "Windows" style: an etched frame with
// its title on the top line, and nothing filled inside, so the controls in it
// stand on the window's own face colour, as their opaque labels do.
TGroupBox::TGroupBox(QWidget *parent)
    : QGroupBox(parent)
{
    if (QStyle *style = ClassicStyle())
        setStyle(style);
    setFocusPolicy(Qt::NoFocus);
}
