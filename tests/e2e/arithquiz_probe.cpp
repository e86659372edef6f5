// The quiz as the pupil uses it, plus one line on stdout when it ends, so the
// end-to-end tests can read the result window without screen scraping:
//   result: surname=<...> class=<...> score=<...> shown=<0|1>
#include "frame/startup.h"
#include "frame/windowset.h"
#include "quiz/result.h"

#include <cstdio>

int main(int argc, char **argv)
{
    return RunQuiz(argc, argv, [](const TWindowSet &forms) {
        const TForm14 *result = forms.Form14;
        std::printf("result: surname=%s class=%s score=%s shown=%d\n",
                    qPrintable(result->Label1->Caption()), qPrintable(result->Label5->Caption()),
                    qPrintable(result->Label3->Caption()), result->isVisible() ? 1 : 0);
        std::fflush(stdout);
    });
}
