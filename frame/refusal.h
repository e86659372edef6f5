// The window that says why something cannot start, with the list of
// reasons. Every text in it is plain text: the reasons quote files written by
// others (a question set's lines, a settings file), which must reach the
// reader as typed, never rendered as markup and never loading anything.
#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;

class TRefusal : public QDialog {
    Q_OBJECT

public:
    TRefusal(const QString &title, const QString &headline, const QStringList &lines, QWidget *parent = nullptr);

    QLabel *Headline() const { return m_headline; }
    QPlainTextEdit *Lines() const { return m_lines; }

private:
    QLabel *m_headline;
    QPlainTextEdit *m_lines;
};
