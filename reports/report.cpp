#include "reports/report.h"

#include "reports/chart.h"
#include "reports/classtable.h"
#include "reports/render.h"
#include "reports/teacherfile.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QBuffer>

#include <functional>

namespace {

const QColor kFlagColour(0xb0, 0x00, 0x00);

// Lays the report out page by page; with no painter it only counts the pages.
class TReportLayout {
public:
    TReportLayout(QPagedPaintDevice &device, QPainter *painter, int pages)
        : Device(device)
        , Painter(painter)
        , Pages(pages)
    {
        const double mm = device.logicalDpiY() / 25.4;
        Mm = mm;
        Page = QRectF(0, 0, device.width(), device.height());
        Body = Page.adjusted(0, 0, 0, -8 * mm);
        Text = font(9);
        Small = font(8);
        Bold = font(9, true);
        Heading = font(13, true);
    }

    int Run(const std::vector<TReportInput> &inputs)
    {
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            Input = &inputs[i];
            if (i > 0)
                newPage();
            else
                heading();
            table();
            analysis();
        }
        footer();
        return Number;
    }

private:
    QFont font(double points, bool bold = false) const
    {
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPointSizeF(points);
        f.setBold(bold);
        return f;
    }
    double lineOf(const QFont &f) const { return QFontMetricsF(f, &Device).height(); }

    void newPage()
    {
        footer();
        if (Painter)
            Device.newPage();
        ++Number;
        Y = 0;
        heading();
        if (InTable)
            tableHeader();
    }
    // Makes room for `height` on this page, or starts the next one.
    void room(double height)
    {
        if (Y + height > Body.height() && Y > 0)
            newPage();
    }
    void text(const QRectF &where, const QFont &f, const QString &words, int flags = Qt::AlignLeft | Qt::AlignVCenter,
              const QColor &colour = Qt::black)
    {
        if (!Painter)
            return;
        Painter->setFont(f);
        Painter->setPen(colour);
        const QString shown = QFontMetricsF(f, &Device).elidedText(Printable(words), Qt::ElideRight, where.width());
        Painter->drawText(where, flags, shown);
    }
    void rule(double y, double weight = 0.2)
    {
        if (Painter) {
            Painter->setPen(QPen(Qt::black, weight * Mm));
            Painter->drawLine(QPointF(0, y), QPointF(Page.width(), y));
        }
    }

    void heading()
    {
        const double line = lineOf(Heading);
        text(QRectF(0, Y, Page.width(), line), Heading, QStringLiteral("Результаты теста «%1»").arg(Input->Title));
        Y += line * 1.1;
        const QString range = Input->From.isValid() ? QStringLiteral("с %1 по %2")
                                                          .arg(Input->From.toString(QStringLiteral("dd.MM.yyyy")),
                                                               Input->To.toString(QStringLiteral("dd.MM.yyyy")))
                                                    : QStringLiteral("записей нет");
        const QString classes = Input->Classes.isEmpty() ? QStringLiteral("—") : Input->Classes;
        const double small = lineOf(Text);
        text(QRectF(0, Y, Page.width(), small), Text,
             QStringLiteral("Классы: %1. Даты: %2. Записей: %3.").arg(classes, range).arg(Input->Records.size()));
        Y += small * 1.6;
    }

    void footer()
    {
        if (Number == 0)
            return;
        const double line = lineOf(Small);
        text(QRectF(0, Page.height() - line, Page.width(), line), Small,
             QStringLiteral("Страница %1 из %2").arg(Number).arg(Pages), Qt::AlignRight | Qt::AlignVCenter);
    }

    // Column widths in millimetres: class, surname, score, end, start, time, machine.
    static constexpr double kColumns[] = {18, 56, 14, 28, 30, 14, 20};
    static constexpr bool kRightAligned[] = {false, false, true, false, false, true, false};

    void row(const QStringList &cells, const QFont &f)
    {
        const double line = lineOf(f) * 1.25;
        double x = 0;
        for (qsizetype c = 0; c < cells.size(); ++c) {
            const double width = kColumns[c] * Mm;
            const int align = (kRightAligned[c] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
            text(QRectF(x, Y, width - 2 * Mm, line), f, cells[c], align);
            x += width;
        }
        Y += line;
    }
    void tableHeader()
    {
        row(ClassTableHeader(), Bold);
        rule(Y, 0.3);
    }

    void table()
    {
        InTable = true;
        room(lineOf(Bold) * 4);
        tableHeader();
        if (Input->Records.empty()) {
            row({QString(), QStringLiteral("(записей нет)")}, Text);
        }
        for (std::size_t i = 0; i < Input->Records.size(); ++i) {
            const TQuizRecord &r = Input->Records[i].Record;
            const std::vector<TFlag> &flags = i < Input->Flags.size() ? Input->Flags[i] : std::vector<TFlag>{};
            // The flags under the row, wrapped: they are never cut.
            const double indent = kColumns[0] * Mm;
            const QFontMetricsF small(Small, &Device);
            std::vector<double> heights;
            double flagsHeight = 0;
            for (const TFlag &flag : flags) {
                const QRectF fit = small.boundingRect(QRectF(0, 0, Page.width() - indent, 1e6), Qt::TextWordWrap,
                                                      QStringLiteral("⚠ ") + flag.Text);
                heights.push_back(fit.height() + small.height() * 0.15);
                flagsHeight += heights.back();
            }
            room(lineOf(Text) * 1.25 + flagsHeight);
            row({r.Grade, r.Surname, QString::number(r.Score), EndNameRu(r.End), StartText(r.Started),
                 MinutesAndSeconds(r.Seconds), r.Machine},
                Text);
            for (std::size_t f = 0; f < flags.size(); ++f) {
                if (Painter) {
                    Painter->setFont(Small);
                    Painter->setPen(kFlagColour);
                    Painter->drawText(QRectF(indent, Y, Page.width() - indent, heights[f]),
                                      Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                                      QStringLiteral("⚠ ") + Printable(flags[f].Text));
                }
                Y += heights[f];
            }
        }
        rule(Y);
        Y += lineOf(Text);
        InTable = false;
        skipped();
    }

    // The files that are not records: named, never counted in.
    void skipped()
    {
        if (Input->Skipped.empty())
            return;
        QStringList names;
        for (const TSkippedFile &file : Input->Skipped)
            names << file.File;
        const QString words = QStringLiteral("Не прочитаны (не записи теста, повреждены или другой версии), файлов: "
                                             "%1 — %2.")
                                  .arg(names.size())
                                  .arg(names.join(QStringLiteral(", ")));
        const QFontMetricsF small(Small, &Device);
        const QRectF fit = small.boundingRect(QRectF(0, 0, Page.width(), 1e6), Qt::TextWordWrap, words);
        room(fit.height());
        if (Painter) {
            Painter->setFont(Small);
            Painter->setPen(kFlagColour);
            Painter->drawText(QRectF(0, Y, Page.width(), fit.height()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                              Printable(words));
        }
        Y += fit.height() + lineOf(Text);
    }

    void analysis()
    {
        const TGroupStats &stats = Input->Stats;
        const double line = lineOf(Text) * 1.25;
        const std::size_t options = stats.Questions.empty() ? 0 : stats.Questions.front().Chosen.size() - 1;
        room(lineOf(Heading) + line * 3);
        text(QRectF(0, Y, Page.width(), lineOf(Heading)), Bold, QStringLiteral("Анализ вопросов"));
        Y += lineOf(Heading);

        // Question, right, right option, no answer, each option, discrimination.
        QStringList header{QStringLiteral("Вопрос"), QStringLiteral("Верно"), QStringLiteral("Ответ"),
                           QStringLiteral("Без ответа")};
        for (std::size_t o = 1; o <= options; ++o)
            header << QStringLiteral("Выбрали %1").arg(o);
        header << QStringLiteral("Различение");
        // The first column narrow, the last (discrimination) wide.
        const double unit = Page.width() / (double(header.size()) - 2 + 0.9 + 1.3);
        const auto left = [&](qsizetype c) { return c == 0 ? 0.0 : unit * (0.9 + double(c - 1)); };
        const auto width = [&](qsizetype c) {
            return c == 0 ? 0.9 * unit : c + 1 == header.size() ? 1.3 * unit : unit;
        };
        const auto cells = [&](const QStringList &list, const QFont &f, const QColor &colour = Qt::black) {
            for (qsizetype c = 0; c < list.size(); ++c)
                text(QRectF(left(c), Y, width(c) - 2 * Mm, line), f, list[c],
                     (c == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter, colour);
            Y += line;
        };
        cells(header, Bold);
        rule(Y, 0.3);
        for (const TQuestionStats &q : stats.Questions) {
            room(line);
            QStringList list{QString::number(q.Number), Share(q.Facility),
                             q.CorrectOption ? QString::number(q.CorrectOption) : QStringLiteral("—"),
                             QString::number(q.Chosen.empty() ? 0 : q.Chosen[0])};
            for (std::size_t o = 1; o <= options; ++o)
                list << QString::number(o < q.Chosen.size() ? q.Chosen[o] : 0);
            list << Figure(q.Discrimination) + (q.Weak ? QStringLiteral(" !") : QString());
            cells(list, Text, q.Weak ? kFlagColour : QColor(Qt::black));
        }
        rule(Y);
        Y += line * 0.5;

        const int most = int(stats.Questions.size());
        QStringList group{QStringLiteral("Средний балл: %1 из %2.").arg(Figure(stats.Mean)).arg(most),
                          QStringLiteral("Стандартное отклонение: %1.").arg(Figure(stats.StdDev)),
                          QStringLiteral("Надёжность (KR-20): %1.").arg(Figure(stats.Kr20))};
        room(line * 2);
        text(QRectF(0, Y, Page.width(), line), Text, group.join(QStringLiteral("  ")));
        Y += line;
        if (const QString warning = TooSmallWarning(stats); !warning.isEmpty()) {
            text(QRectF(0, Y, Page.width(), line), Text, warning, Qt::AlignLeft | Qt::AlignVCenter, kFlagColour);
            Y += line;
        }
        Y += line * 0.5;

        const double chartHeight = 70 * Mm;
        room(chartHeight + line);
        text(QRectF(0, Y, Page.width(), line), Bold, QStringLiteral("Доля верных ответов по вопросам"));
        Y += line;
        if (Painter) {
            Painter->setFont(Small);
            Painter->setPen(Qt::black);
            PaintFacilityChart(*Painter, QRectF(0, Y, Page.width(), chartHeight), stats);
        }
        Y += chartHeight;
    }

    QPagedPaintDevice &Device;
    QPainter *Painter;
    int Pages;
    int Number = 1;
    double Mm = 1;
    double Y = 0;
    bool InTable = false;
    QRectF Page, Body;
    QFont Text, Small, Bold, Heading;
    const TReportInput *Input = nullptr;
};

} // namespace

void PaintReport(QPagedPaintDevice &device, const std::vector<TReportInput> &inputs)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 12),
                                     QPageLayout::Millimeter));
    const std::vector<TReportInput> &some = inputs;
    const int pages = TReportLayout(device, nullptr, 0).Run(some);
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    TReportLayout(device, &painter, pages).Run(some);
}

void PaintReport(QPagedPaintDevice &device, const TReportInput &input)
{
    PaintReport(device, std::vector<TReportInput>{input});
}

QByteArray PdfReport(const std::vector<TReportInput> &inputs)
{
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&out);
        pdf.setResolution(300);
        pdf.setCreator(QStringLiteral("arithquiz"));
        pdf.setTitle(inputs.empty() ? QString() : QStringLiteral("Результаты теста «%1»").arg(inputs.front().Title));
        PaintReport(pdf, inputs.empty() ? std::vector<TReportInput>{TReportInput{}} : inputs);
    }
    return bytes;
}

bool WritePdfReport(const QString &file, const std::vector<TReportInput> &inputs, QString *error)
{
    const TTeacherFileOutcome outcome = WriteTeacherFile(file, PdfReport(inputs));
    if (!outcome.Written() && error)
        *error = TeacherFileLineText(outcome);
    return outcome.Written();
}

bool WritePdfReport(const QString &file, const TReportInput &input, QString *error)
{
    return WritePdfReport(file, std::vector<TReportInput>{input}, error);
}
