// A group box: an etched frame with its title, holding controls of its own.
#pragma once

#include <QGroupBox>

class TGroupBox : public QGroupBox {
    Q_OBJECT

public:
    explicit TGroupBox(QWidget *parent);

    QString Caption() const { return title(); }
};
