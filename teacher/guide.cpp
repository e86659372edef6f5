/*
 * Shows the guide's pages in a browser window and works out which page and heading to open. A
 * place such as "window.md#flags" is kept on a widget as a dynamic property; GuidePlaceOf climbs
 * from a widget through its parents to find one, and GuideUrl turns it into a resource address.
 * The menu actions and context-menu entries all end in OpenGuide, which reuses the guide window of
 * the owner's top-level window or creates it, then calls its Show.
 */
#include "teacher/guide.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShortcut>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// SetGuidePlace writes under this key and GuidePlaceOf reads under it; with two different keys no
// place would be found.
const char *const kPlaceProperty = "guidePlace";
const QString kTitle = QStringLiteral("Руководство учителя");

// The heading a place lies under: its own when it is one.
QString HeadingOf(const QTextDocument &document, const QString &anchor)
{
    // Blocks come in document order, so this holds the last heading at or above the current block.
    // An anchor above the first heading gives an empty string, as does one the page lacks.
    QString heading;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0) {
            heading = block.text();
            if (anchor.isEmpty())
                return heading;
        }
        // The block's own heading was taken just above, so an anchor inside a heading yields that
        // heading and not the one before it.
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().anchorNames().contains(anchor))
                return heading;
    }
    return {};
}

class TGuideWindow : public QWidget {
    Q_OBJECT

public:
    explicit TGuideWindow(QWidget *owner)
        : QWidget(owner, Qt::Window)
        , m_browser(new QTextBrowser(this))
    {
        // Closing only hides the window: it stays a child of its owner, where OpenGuide finds it
        // again with its history.
        setAttribute(Qt::WA_DeleteOnClose, false);
        m_browser->setAccessibleName(kTitle);
        m_browser->setOpenExternalLinks(false);
        auto *back = new QPushButton(QStringLiteral("← &Назад"), this);
        auto *forward = new QPushButton(QStringLiteral("&Вперёд →"), this);
        auto *start = new QPushButton(QStringLiteral("&Содержание"), this);
        auto *print = new QPushButton(QStringLiteral("&Печать…"), this);
        auto *close = new QPushButton(QStringLiteral("&Закрыть"), this);
        back->setEnabled(false);
        forward->setEnabled(false);
        auto *buttons = new QHBoxLayout;
        for (QPushButton *button : {back, forward, start, print})
            buttons->addWidget(button);
        buttons->addStretch(1);
        buttons->addWidget(close);
        auto *layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(m_browser, 1);

        connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
        connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
        connect(start, &QPushButton::clicked, this, [this] { Show(QString()); });
        connect(print, &QPushButton::clicked, this, &TGuideWindow::Print);
        connect(close, &QPushButton::clicked, this, &QWidget::close);
        connect(m_browser, &QTextBrowser::backwardAvailable, back, &QWidget::setEnabled);
        connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QWidget::setEnabled);
        // Followed links and steps through the history change the page without Show, so the title
        // follows the browser's signal.
        connect(m_browser, &QTextBrowser::sourceChanged, this, &TGuideWindow::NameWindow);
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        connect(escape, &QShortcut::activated, this, &QWidget::close);

        // Room for about 120 characters by 44 lines, cut to 90% of the screen in either direction.
        const QSize room = screen()->availableSize() * 0.9;
        resize(QSize(fontMetrics().averageCharWidth() * 120, fontMetrics().height() * 44).boundedTo(room));
    }

    void Show(const QString &place)
    {
        const QUrl url = GuideUrl(place);
        m_browser->setSource(url);
        // Also when the page was shown already, and scrolled since.
        if (url.fragment().isEmpty())
            m_browser->verticalScrollBar()->setValue(0);
        else
            m_browser->scrollToAnchor(url.fragment());
        // Named here too, so the title does not hinge on a signal when the same page is asked for
        // again. It must come after setSource, because HeadingOf reads the document the browser
        // holds.
        NameWindow(url);
        show();
        raise();
        activateWindow();
        m_browser->setFocus();
    }

private:
    // "Руководство учителя — the section shown", so the window says where it is.
    void NameWindow(const QUrl &url)
    {
        const QString heading = HeadingOf(*m_browser->document(), url.fragment());
        // A page headed with the guide's own title would otherwise show that title twice.
        setWindowTitle(heading.isEmpty() || heading == kTitle ? kTitle
                                                              : QStringLiteral("%1 — %2").arg(kTitle, heading));
    }

    void Print()
    {
        QPrinter printer;
        QPrintDialog dialog(&printer, this);
        if (dialog.exec() == QDialog::Accepted)
            m_browser->print(&printer);
    }

    QTextBrowser *m_browser;
};

} // namespace

#include "guide.moc"

void SetGuidePlace(QWidget *widget, const QString &place)
{
    widget->setProperty(kPlaceProperty, place);
}

QString GuidePlaceOf(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        // The shown page's place wins over the tab widget's own. With the focus on the tab bar,
        // which lies outside the page, the climb still ends at that page's place. A null widget
        // skips the loop and gives an empty place.
        if (const auto *tabs = qobject_cast<const QTabWidget *>(widget); tabs && tabs->currentWidget()) {
            const QString place = tabs->currentWidget()->property(kPlaceProperty).toString();
            if (!place.isEmpty())
                return place;
        }
        const QString place = widget->property(kPlaceProperty).toString();
        if (!place.isEmpty())
            return place;
    }
    return {};
}

QUrl GuideUrl(const QString &place)
{
    // "window.md#flags" becomes qrc:/guide/window.html#flags, and "#flags" alone becomes
    // qrc:/guide/index.html#flags.
    QString page = place.section(u'#', 0, 0);
    const QString anchor = place.section(u'#', 1);
    if (page.isEmpty())
        page = QStringLiteral("index.md");
    if (page.endsWith(QStringLiteral(".md")))
        page.chop(3);
    QUrl url(QStringLiteral("qrc:/guide/%1.html").arg(page));
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

void OpenGuide(QWidget *owner, const QString &place)
{
    QWidget *top = owner->window();
    // Direct children only, so a guide belonging to another window nested further down is not
    // taken for this one's.
    auto *guide = top->findChild<TGuideWindow *>(QString(), Qt::FindDirectChildrenOnly);
    if (!guide)
        guide = new TGuideWindow(top);
    guide->Show(place);
}

void AddGuideMenu(QMainWindow *window)
{
    QMenu *help = window->menuBar()->addMenu(QStringLiteral("Спр&авка"));
    QAction *guide = help->addAction(QStringLiteral("&Руководство учителя"));
    QObject::connect(guide, &QAction::triggered, window, [window] { OpenGuide(window, QString()); });
    QAction *here = help->addAction(QStringLiteral("Справка к этому &месту"));
    here->setShortcut(QKeySequence::HelpContents);
    here->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(here, &QAction::triggered, window, [window] {
        // The focus may be nowhere or in another window; the central widget then stands in. If no
        // place is found, the empty one opens the start page.
        QWidget *focus = QApplication::focusWidget();
        OpenGuide(window, GuidePlaceOf(focus && focus->window() == window ? focus : window->centralWidget()));
    });
}

void AddGuideEntry(QWidget *widget, const QString &text, const QString &place)
{
    auto *entry = new QAction(text, widget);
    entry->setData(place);
    QObject::connect(entry, &QAction::triggered, widget, [widget, place] { OpenGuide(widget, place); });
    // With this policy Qt builds the context menu from the widget's actions, so further calls add
    // entries to the same menu.
    widget->setContextMenuPolicy(Qt::ActionsContextMenu);
    widget->addAction(entry);
}
