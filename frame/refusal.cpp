/*
 * Builds a dialog from an icon with a headline beside it, a read-only list of lines below and a
 * Close button. With no lines to show, the list stays hidden and takes no focus.
 */
#include "frame/refusal.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TRefusal::TRefusal(const QString &title, const QString &headline, const QStringList &lines, QWidget *parent)
    : QDialog(parent)
    , m_headline(new QLabel(this))
    , m_lines(new QPlainTextEdit(this))
{
    setWindowTitle(title);
    auto *icon = new QLabel(this);
    const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical, nullptr, this).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);
    // Left to itself a QLabel guesses the format, and a headline that looks like markup would be
    // rendered.
    m_headline->setTextFormat(Qt::PlainText);
    m_headline->setWordWrap(true);
    m_headline->setText(headline);
    m_headline->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A plain-text view: no markup, no pictures, no links, whatever a line holds.
    m_lines->setReadOnly(true);
    // The teacher may select and copy the lines, with the mouse or the keys.
    m_lines->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_lines->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_lines->setPlainText(lines.join(u'\n'));
    m_lines->setAccessibleName(headline);
    const QFontMetrics metrics(m_lines->font());
    // Room for one line more than the list holds, within 3 to 12: one line gives 2, raised to 3;
    // five give 6; forty are cut to 12 and scroll.
    m_lines->setMinimumSize(metrics.averageCharWidth() * 72, metrics.lineSpacing() * std::min<int>(12, std::max<int>(3, int(lines.size()) + 1)));
    m_lines->setVisible(!lines.isEmpty());
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so its click arrives as rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    buttons->button(QDialogButtonBox::Close)->setDefault(true);

    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(m_headline, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_lines, 1);
    layout->addWidget(buttons);
    if (!lines.isEmpty())
        m_lines->setFocus(Qt::OtherFocusReason);
}
