// The teacher's guide inside the teacher's window: every place of the guide
// the window names (for F1 and in context menus) is a page and a place the
// built guide has, F1 finds the place from the widget with the focus, and the
// menu and the context-menu entries open the guide's window at their place.
#include "teacher/guide.h"
#include "teacher/teacherwindow.h"

#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QFile>
#include <QMap>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

// The guide's window of `owner`, once shown.
QWidget *guideOf(QWidget *owner)
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top != owner && top->parentWidget() == owner && top->isVisible() &&
            top->windowTitle().startsWith(QStringLiteral("Руководство учителя")))
            return top;
    return nullptr;
}

QString htmlOf(const QUrl &url)
{
    QFile page(u':' + url.path());
    return page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
}

} // namespace

class TestGuide : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void urls_data()
    {
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("url");
        QTest::newRow("the start") << QString() << "qrc:/guide/index.html";
        QTest::newRow("a page") << "questions.md" << "qrc:/guide/questions.html";
        QTest::newRow("a place") << "window.md#flags" << "qrc:/guide/window.html#flags";
    }
    void urls()
    {
        QFETCH(QString, place);
        QFETCH(QString, url);
        QCOMPARE(GuideUrl(place).toString(), url);
    }

    // The nearest widget that names a place; a tab widget by its tab shown.
    void placeOfTheFocus()
    {
        QWidget top;
        SetGuidePlace(&top, QStringLiteral("index.md"));
        auto *tabs = new QTabWidget(&top);
        auto *first = new QWidget;
        auto *second = new QWidget;
        tabs->addTab(first, QStringLiteral("1"));
        tabs->addTab(second, QStringLiteral("2"));
        SetGuidePlace(first, QStringLiteral("window.md#classes"));
        SetGuidePlace(second, QStringLiteral("window.md#stats"));
        auto *inside = new QWidget(second);
        QCOMPARE(GuidePlaceOf(inside), QStringLiteral("window.md#stats"));
        QCOMPARE(GuidePlaceOf(tabs), QStringLiteral("window.md#classes"));
        tabs->setCurrentIndex(1);
        QCOMPARE(GuidePlaceOf(tabs), QStringLiteral("window.md#stats"));
        QCOMPARE(GuidePlaceOf(&top), QStringLiteral("index.md"));
        QCOMPARE(GuidePlaceOf(nullptr), QString());
    }

    // Every place the window names is in the guide compiled into it.
    void placesExist()
    {
        TTeacherWindow window{QString()};
        QStringList places;
        for (const QWidget *widget : window.findChildren<QWidget *>())
            if (const QString place = widget->property("guidePlace").toString(); !place.isEmpty())
                places << place;
        for (const QAction *action : window.findChildren<QAction *>())
            if (const QString place = action->data().toString(); place.contains(QStringLiteral(".md")))
                places << place;
        QVERIFY2(places.size() >= 5, qPrintable(places.join(u' ')));
        QVERIFY(!htmlOf(GuideUrl(QString())).isEmpty());
        for (const QString &place : places) {
            const QUrl url = GuideUrl(place);
            const QString html = htmlOf(url);
            QVERIFY2(!html.isEmpty(), qPrintable(place + QStringLiteral(": no such page in the guide")));
            QVERIFY2(url.fragment().isEmpty() || html.contains(QStringLiteral("<a name=\"%1\"></a>").arg(url.fragment())),
                     qPrintable(place + QStringLiteral(": no such place on the page")));
        }
    }

    // Every tab of the window names its place (a tab added later too); F1
    // from inside a tab finds it.
    void tabPlaces()
    {
        TTeacherWindow window{QString()};
        auto *tabs = window.findChild<QTabWidget *>();
        QVERIFY(tabs);
        QMap<QString, QString> places;
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            const QString name = QString(tabs->tabText(i)).remove(u'&');
            QVERIFY2(!GuidePlaceOf(tabs).isEmpty(), qPrintable(name + QStringLiteral(": names no place of the guide")));
            places[name.section(QStringLiteral(" ("), 0, 0)] = GuidePlaceOf(tabs);
            const auto inside = tabs->widget(i)->findChildren<QWidget *>();
            QVERIFY(!inside.isEmpty());
            QCOMPARE(GuidePlaceOf(inside.last()), GuidePlaceOf(tabs));
        }
        QCOMPARE(places.value(QStringLiteral("Ученики")), QStringLiteral("window.md#classes"));
        QCOMPARE(places.value(QStringLiteral("Вопросы")), QStringLiteral("window.md#stats"));
        QCOMPARE(places.value(QStringLiteral("Урок")), QStringLiteral("lesson.md#lesson-tab"));
        QCOMPARE(places.value(QStringLiteral("Не прочитаны")), QStringLiteral("window.md#skipped"));
    }

    // The menu «Справка» takes an access key no label, tab, button or other
    // menu of the window has (one key, one place to go).
    void accessKeysOnce()
    {
        TTeacherWindow window{QString()};
        QStringList texts;
        for (const QLabel *label : window.findChildren<QLabel *>())
            if (label->buddy())
                texts << label->text();
        for (const QAbstractButton *button : window.findChildren<QAbstractButton *>())
            texts << button->text();
        for (const QTabBar *bar : window.findChildren<QTabBar *>())
            for (int i = 0; i < bar->count(); ++i)
                texts << bar->tabText(i);
        for (const QAction *menu : window.menuBar()->actions())
            texts << menu->text();
        QMap<QChar, QStringList> keys;
        for (const QString &text : texts) {
            const qsizetype at = QString(text).replace(QStringLiteral("&&"), QStringLiteral("\x01\x01")).indexOf(u'&');
            if (at >= 0 && at + 1 < text.size())
                keys[text[at + 1].toLower()] << QString(text).remove(u'&');
        }
        QVERIFY(keys.contains(u'а'));
        for (auto it = keys.cbegin(); it != keys.cend(); ++it)
            QVERIFY2(it.value().size() == 1, qPrintable(QStringLiteral("Alt+%1: %2").arg(it.key()).arg(it.value().join(u", "))));
    }

    void menuAndContextEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        QTest::newRow("Справка → Руководство учителя") << "Руководство учителя" << "Руководство учителя";
        QTest::newRow("the table's flags") << "Что значат замечания?"
                                           << "Руководство учителя — Замечания к записям";
        QTest::newRow("the figures") << "Что значат эти числа?"
                                     << "Руководство учителя — Вкладка «Вопросы»: статистика";
    }
    void menuAndContextEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QString, title);
        TTeacherWindow window{QString()};
        window.show();
        QAction *action = nullptr;
        for (QAction *candidate : window.findChildren<QAction *>())
            if (QString(candidate->text()).remove(u'&') == entry)
                action = candidate;
        QVERIFY2(action, qPrintable(entry));
        action->trigger();
        QWidget *guide = guideOf(&window);
        QVERIFY(guide);
        QCOMPARE(guide->windowTitle(), title);
        // One guide window for the teacher's window, moved to the new place.
        action->trigger();
        QCOMPARE(guideOf(&window), guide);
    }
};

QTEST_MAIN(TestGuide)
#include "tst_guide.moc"
