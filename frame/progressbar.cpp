#include "frame/progressbar.h"

#include "frame/classicstyle.h"

#include <QStyle>

// The classic segmented bar, drawn by the plain "Windows" style: it looks like
// the bar the quiz was designed with, and it repaints several times faster
// than the default style's gradient bar on every tick of the clock. The group
// box takes the same style (see there).
TProgressBar::TProgressBar(QWidget *parent)
    : QProgressBar(parent)
{
    if (QStyle *style = ClassicStyle())
        setStyle(style);
    setTextVisible(false);
    setMinimum(0);
}

void TProgressBar::SetPosition(int position)
{
    setValue(std::clamp(position, minimum(), maximum()));
}
