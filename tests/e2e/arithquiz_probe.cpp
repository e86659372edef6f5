// The quiz as the pupil uses it, plus lines on stdout, so the end-to-end
// tests find windows and controls by name and read the result window
// without screen scraping. Each window the first time it is shown, with its
// controls as built, in the window's client pixels on the screen:
//   window <form> <title>
//   control <form> <name> <left> <top> <width> <height>
// and when the program ends:
//   result: surname=<...> class=<...> score=<...> shown=<0|1>
#include "frame/application.h"
#include "frame/form.h"
#include "app/startup.h"
#include "quiz/windowset.h"
#include "quiz/result.h"

#include <QApplication>
#include <QSet>

#include <cstdio>

namespace {

void printGeometry(const TForm *form)
{
    const QByteArray name = form->objectName().toUtf8();
    std::printf("window %s %s\n", name.constData(), qPrintable(form->Caption()));
    const qreal scale = form->devicePixelRatioF();
    for (const TControlDesign &design : form->Design().Controls) {
        const auto *control = form->Control<QObject>(design.Name);
        if (!control->isWidgetType())
            continue;
        const auto *widget = static_cast<const QWidget *>(control);
        const QRect place(widget->mapTo(form, QPoint(0, 0)), widget->size());
        std::printf("control %s %s %d %d %d %d\n", name.constData(), design.Name, qRound(place.x() * scale),
                    qRound(place.y() * scale), qRound(place.width() * scale), qRound(place.height() * scale));
    }
    std::fflush(stdout);
}

// Prints each window the first time it is shown, before it reaches the screen.
class GeometryPrinter : public QObject {
public:
    explicit GeometryPrinter(QObject *parent) : QObject(parent) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (const auto *form = qobject_cast<const TForm *>(watched); form && !m_printed.contains(form)) {
                m_printed.insert(form);
                printGeometry(form);
            }
        return false;
    }

private:
    QSet<const TForm *> m_printed;
};

void installGeometryPrinter()
{
    qApp->installEventFilter(new GeometryPrinter(qApp));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installGeometryPrinter)

int main(int argc, char **argv)
{
    return RunQuiz(argc, argv, [](const TWindowSet &forms) {
        const TForm14 *result = forms.Form14;
        // Written whole: a pupil's text may hold a NUL.
        const QByteArray line = "result: surname=" + result->Label1->Caption().toUtf8() + " class="
                                + result->Label5->Caption().toUtf8() + " score="
                                + result->Label3->Caption().toUtf8() + " shown="
                                + (result->isVisible() ? "1" : "0") + "\n";
        std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
        std::fflush(stdout);
    });
}
