// The progress bar: its position kept within 0 to Max, drawn the classic way.
#pragma once

#include <QProgressBar>

class TProgressBar : public QProgressBar {
    Q_OBJECT

public:
    explicit TProgressBar(QWidget *parent);

    int Max() const { return maximum(); }
    void SetMax(int max) { setMaximum(max); }
    int Position() const { return value(); }
    // Kept within 0 to Max: a position set below 0 reads back as 0.
    void SetPosition(int position);
};
