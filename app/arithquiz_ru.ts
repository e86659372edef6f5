<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>RunQuiz</name>
    <message>
        <source>arithquiz: no display could be opened (DISPLAY is not set); the quiz needs one.</source>
        <translation>arithquiz: не удалось открыть дисплей (переменная DISPLAY не задана); тесту нужен дисплей.</translation>
    </message>
    <message>
        <source>arithquiz: no display could be opened (DISPLAY=%1); the quiz needs one.</source>
        <translation>arithquiz: не удалось открыть дисплей (DISPLAY=%1); тесту нужен дисплей.</translation>
    </message>
    <message>
        <source>arithquiz: the results folder &quot;%1&quot; in %2 is not a full path; write it from the root, as /srv/results</source>
        <translation>arithquiz: папка результатов «%1» в %2 задана не полным путём; укажите её от корня, например /srv/results</translation>
    </message>
    <message>
        <source>arithquiz: the results folder %1 does not exist; results go to %2</source>
        <translation>arithquiz: папки результатов %1 нет; результаты записываются в %2</translation>
    </message>
    <message>
        <source>arithquiz: a quiz is already running on this display but does not answer (its lock: %1)</source>
        <translation>arithquiz: на этом дисплее уже идёт тест, но он не отвечает (его блокировка: %1)</translation>
    </message>
    <message>
        <source>arithquiz: cannot make the lock %1; a second quiz on this display will not be noticed</source>
        <translation>arithquiz: не удаётся создать блокировку %1; второй тест на этом дисплее не будет замечен</translation>
    </message>
</context>
<context>
    <name>TCommandLine</name>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>Неизвестный параметр «%1».</translation>
    </message>
    <message>
        <source>%1 needs a value.</source>
        <translation>Параметру %1 нужно значение.</translation>
    </message>
    <message>
        <source>%1 takes no value.</source>
        <translation>Параметр %1 не принимает значения.</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Лишний аргумент «%1».</translation>
    </message>
    <message>
        <source>%1 is given more than once.</source>
        <translation>Параметр %1 указан больше одного раза.</translation>
    </message>
    <message>
        <source>%1 needs a folder.</source>
        <translation>Параметру %1 нужна папка.</translation>
    </message>
    <message>
        <source>--summary and --results do not go together.</source>
        <translation>--summary и --results нельзя указывать вместе.</translation>
    </message>
    <message>
        <source>--results names %1, which is a file, not a folder.</source>
        <translation>--results указывает на %1, а это файл, а не папка.</translation>
    </message>
    <message>
        <source>arithquiz: %1 Try &apos;arithquiz --help&apos;.</source>
        <translation>arithquiz: %1 Справка: arithquiz --help.</translation>
    </message>
    <message>
        <source>%1 needs a file.</source>
        <translation>Параметру %1 нужен файл.</translation>
    </message>
    <message>
        <source>%1 goes with --summary DIR.</source>
        <translation>%1 указывается только вместе с --summary ПАПКА.</translation>
    </message>
    <message>
        <source>--csv does not go with --xlsx or --pdf.</source>
        <translation>--csv не указывается вместе с --xlsx или --pdf.</translation>
    </message>
    <message>
        <source>--teacher needs a folder, or none.</source>
        <translation>--teacher указывается с одной папкой или без неё.</translation>
    </message>
    <message>
        <source>--teacher goes with no other option.</source>
        <translation>--teacher не указывается вместе с другими параметрами.</translation>
    </message>
    <message>
        <source>arithquiz [--results DIR]</source>
        <translation>arithquiz [--results ПАПКА]</translation>
    </message>
    <message>
        <source>arithquiz --summary DIR [--csv | [--xlsx FILE] [--pdf FILE]]</source>
        <translation>arithquiz --summary ПАПКА [--csv | [--xlsx ФАЙЛ] [--pdf ФАЙЛ]]</translation>
    </message>
    <message>
        <source>arithquiz --teacher [DIR]</source>
        <translation>arithquiz --teacher [ПАПКА]</translation>
    </message>
    <message>
        <source>--results DIR</source>
        <translation>--results ПАПКА</translation>
    </message>
    <message>
        <source>write each pupil&apos;s result into the folder DIR (it must exist);
without it, the folder set as results/folder in
/etc/xdg/arithquiz/arithquiz.conf, if any; otherwise nothing
is written</source>
        <translation>записывать результат каждого ученика в папку ПАПКА
(она должна существовать); без этого параметра — в папку,
заданную как results/folder в /etc/xdg/arithquiz/arithquiz.conf,
если она задана; иначе ничего не записывается</translation>
    </message>
    <message>
        <source>--summary DIR</source>
        <translation>--summary ПАПКА</translation>
    </message>
    <message>
        <source>print the class table of the results in DIR and exit</source>
        <translation>вывести таблицу класса по результатам из ПАПКИ и выйти</translation>
    </message>
    <message>
        <source>--csv</source>
        <translation>--csv</translation>
    </message>
    <message>
        <source>with --summary: print it as CSV (UTF-8) instead</source>
        <translation>вместе с --summary: вывести её в формате CSV (UTF-8)</translation>
    </message>
    <message>
        <source>--xlsx FILE</source>
        <translation>--xlsx ФАЙЛ</translation>
    </message>
    <message>
        <source>with --summary: write the class table and the question
analysis into the workbook FILE instead</source>
        <translation>вместе с --summary: записать таблицу класса и анализ
вопросов в книгу ФАЙЛ (XLSX)</translation>
    </message>
    <message>
        <source>--pdf FILE</source>
        <translation>--pdf ФАЙЛ</translation>
    </message>
    <message>
        <source>with --summary: write the class report (A4) into FILE instead</source>
        <translation>вместе с --summary: записать отчёт по классу (A4) в ФАЙЛ</translation>
    </message>
    <message>
        <source>--teacher [DIR]</source>
        <translation>--teacher [ПАПКА]</translation>
    </message>
    <message>
        <source>open the teacher&apos;s window on the results in DIR; without
DIR, on the folder set as results/folder, or a chosen one</source>
        <translation>открыть окно учителя с результатами из ПАПКИ; без неё —
папку results/folder из настроек или выбранную</translation>
    </message>
    <message>
        <source>-h, --help</source>
        <translation>-h, --help</translation>
    </message>
    <message>
        <source>print this and exit</source>
        <translation>вывести эту справку и выйти</translation>
    </message>
    <message>
        <source>-v, --version</source>
        <translation>-v, --version</translation>
    </message>
    <message>
        <source>print the version and exit</source>
        <translation>вывести версию и выйти</translation>
    </message>
    <message>
        <source>Usage:</source>
        <translation>Использование:</translation>
    </message>
    <message>
        <source>A timed classroom quiz on arithmetic progressions (in Russian).</source>
        <translation>Тест на время по арифметической прогрессии для урока (на русском языке).</translation>
    </message>
    <message>
        <source>Qt&apos;s own options (-platform, -display, -style, ...) are accepted.</source>
        <translation>Параметры самой Qt (-platform, -display, -style, ...) тоже принимаются.</translation>
    </message>
</context>
<context>
    <name>TFolder</name>
    <message>
        <source>too large to be a record</source>
        <translation>слишком велик для записи</translation>
    </message>
    <message>
        <source>cannot be read</source>
        <translation>не читается</translation>
    </message>
</context>
<context>
    <name>TQuizRecord</name>
    <message>
        <source>damaged or incomplete (%1 at byte %2)</source>
        <translation>файл повреждён или неполон (%1, байт %2)</translation>
    </message>
    <message>
        <source>not a record of this quiz</source>
        <translation>это не запись этого теста</translation>
    </message>
    <message>
        <source>a record of another version of the quiz</source>
        <translation>запись другой версии теста</translation>
    </message>
    <message>
        <source>a record with missing or wrong fields</source>
        <translation>в записи нет нужных полей или они неверны</translation>
    </message>
</context>
<context>
    <name>TSummary</name>
    <message>
        <source>arithquiz: cannot read the folder %1
</source>
        <translation>arithquiz: не удаётся прочитать папку %1
</translation>
    </message>
    <message>
        <source>arithquiz: skipped %1: %2
</source>
        <translation>arithquiz: пропущен %1: %2
</translation>
    </message>
    <message>
        <source>arithquiz: cannot write %1: %2
</source>
        <translation>arithquiz: не удаётся записать %1: %2
</translation>
    </message>
</context>
</TS>
