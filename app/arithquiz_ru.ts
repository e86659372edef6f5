<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>RunQuiz</name>
    <message>
        <source>arithquiz: the folder %1 has not answered for %2 s (a network share that hangs?): no lesson table was made</source>
        <translation>arithquiz: папка %1 не отвечает %2 с (зависла сетевая папка?): таблица урока не составлена</translation>
    </message>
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
        <source>arithquiz: a quiz is already running on this display but does not answer (its lock: %1)</source>
        <translation>arithquiz: на этом дисплее уже идёт тест, но он не отвечает (его блокировка: %1)</translation>
    </message>
    <message>
        <source>arithquiz: cannot make the lock %1; a second quiz on this display will not be noticed</source>
        <translation>arithquiz: не удаётся создать блокировку %1; второй тест на этом дисплее не будет замечен</translation>
    </message>
    <message>
        <source>arithquiz: the folder %1 has not answered for %2 s (a network share that hangs?): no report was made</source>
        <translation>arithquiz: папка %1 не отвечает уже %2 с (сетевая папка зависла?): отчёт не составлен</translation>
    </message>
</context>
<context>
    <name>TCommandLine</name>
    <message>
        <source>--lesson and --results do not go together.</source>
        <translation>--lesson и --results нельзя указывать вместе.</translation>
    </message>
    <message>
        <source>arithquiz --lesson DIR</source>
        <translation>arithquiz --lesson ПАПКА</translation>
    </message>
    <message>
        <source>--lesson DIR</source>
        <translation>--lesson ПАПКА</translation>
    </message>
    <message>
        <source>print today&apos;s quizzes in DIR as they go (the question
reached, the state) once and exit</source>
        <translation>вывести сегодняшние тесты в ПАПКЕ по ходу урока (вопрос,
состояние) один раз и выйти</translation>
    </message>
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
        <source>arithquiz: %1 Try &apos;arithquiz --help&apos;.</source>
        <translation>arithquiz: %1 Справка: arithquiz --help.</translation>
    </message>
    <message>
        <source>%1 needs a file.</source>
        <translation>Параметру %1 нужен файл.</translation>
    </message>
    <message>
        <source>--questions and --minutes go only with the quiz itself, as --results does.</source>
        <translation>Параметры --questions и --minutes, как и --results, указываются только для самого теста.</translation>
    </message>
    <message>
        <source>--minutes needs a whole number of minutes from 1 to 300.</source>
        <translation>Параметру --minutes нужно целое число минут от 1 до 300.</translation>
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
        <source>arithquiz [--results DIR] [--questions FILE] [--minutes N]</source>
        <translation>arithquiz [--results ПАПКА] [--questions ФАЙЛ] [--minutes N]</translation>
    </message>
    <message>
        <source>arithquiz --check-questions FILE</source>
        <translation>arithquiz --check-questions ФАЙЛ</translation>
    </message>
    <message>
        <source>arithquiz --export-questions DIR</source>
        <translation>arithquiz --export-questions ПАПКА</translation>
    </message>
    <message>
        <source>arithquiz --summary DIR [--csv | [--xlsx FILE] [--pdf FILE]] [--set FILE]...</source>
        <translation>arithquiz --summary ПАПКА [--csv | [--xlsx ФАЙЛ] [--pdf ФАЙЛ]] [--set ФАЙЛ]...</translation>
    </message>
    <message>
        <source>arithquiz --teacher [DIR] [--set FILE]...</source>
        <translation>arithquiz --teacher [ПАПКА] [--set ФАЙЛ]...</translation>
    </message>
    <message>
        <source>--set FILE</source>
        <translation>--set ФАЙЛ</translation>
    </message>
    <message>
        <source>with --summary or --teacher: a question set (GIFT) the records
were made with, for its key and texts; may be given again</source>
        <translation>с --summary или --teacher: набор вопросов (GIFT), по которому
сделаны записи, — для его ключа и текстов; можно указать несколько раз</translation>
    </message>
    <message>
        <source>--set goes with --summary DIR or --teacher.</source>
        <translation>--set указывается с --summary ПАПКА или --teacher.</translation>
    </message>
    <message>
        <source>--results DIR</source>
        <translation>--results ПАПКА</translation>
    </message>
    <message>
        <source>--questions FILE</source>
        <translation>--questions ФАЙЛ</translation>
    </message>
    <message>
        <source>ask the question set (GIFT) in FILE instead of the built-in ten;
without it, the set named as questions/file in the same file</source>
        <translation>задавать вопросы набора из ФАЙЛА (GIFT) вместо
встроенных десяти; без этого параметра — набор,
заданный как questions/file в том же файле</translation>
    </message>
    <message>
        <source>--minutes N</source>
        <translation>--minutes N</translation>
    </message>
    <message>
        <source>the time limit (default: 10 for the built-in ten, one minute
a question for another set; questions/minutes in the settings)</source>
        <translation>время на тест в минутах (по умолчанию 10 для
встроенных десяти, по минуте на вопрос для
другого набора; в настройках — questions/minutes)</translation>
    </message>
    <message>
        <source>--check-questions FILE</source>
        <translation>--check-questions ФАЙЛ</translation>
    </message>
    <message>
        <source>print every problem of the question set FILE and exit
(status 0 when there is none)</source>
        <translation>вывести все ошибки набора вопросов ФАЙЛ и выйти
(код 0, если ошибок нет)</translation>
    </message>
    <message>
        <source>--export-questions DIR</source>
        <translation>--export-questions ПАПКА</translation>
    </message>
    <message>
        <source>write the built-in ten into DIR as a GIFT file with its
picture, a start for a set of one&apos;s own</source>
        <translation>записать встроенные десять вопросов в ПАПКУ файлом GIFT
с картинкой — основа для своего набора</translation>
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
    <message>
        <source>--outbox goes with --deliver.</source>
        <translation>--outbox указывается только вместе с --deliver.</translation>
    </message>
    <message>
        <source>--init-results and --results do not go together.</source>
        <translation>--init-results и --results не указываются вместе.</translation>
    </message>
    <message>
        <source>arithquiz --init-results DIR</source>
        <translation>arithquiz --init-results ПАПКА</translation>
    </message>
    <message>
        <source>arithquiz --deliver [--results DIR] [--outbox DIR]</source>
        <translation>arithquiz --deliver [--results ПАПКА] [--outbox ПАПКА]</translation>
    </message>
    <message>
        <source>deliver each pupil&apos;s result into the folder DIR, prepared
with --init-results; without it, the folder set as
results/folder in /etc/xdg/arithquiz/arithquiz.conf, if any;
otherwise nothing is kept</source>
        <translation>доставлять результат каждого ученика в папку ПАПКА, подготовленную
командой --init-results; без этого параметра — в папку results/folder
из /etc/xdg/arithquiz/arithquiz.conf, если она задана;
иначе результаты не сохраняются</translation>
    </message>
    <message>
        <source>--init-results DIR</source>
        <translation>--init-results ПАПКА</translation>
    </message>
    <message>
        <source>prepare DIR as a class results folder and exit</source>
        <translation>подготовить ПАПКУ для результатов класса и выйти</translation>
    </message>
    <message>
        <source>--deliver</source>
        <translation>--deliver</translation>
    </message>
    <message>
        <source>send the results kept on this computer, each to the folder
it was made for, and exit; with --results DIR, those made
for a folder that no longer exists go to DIR</source>
        <translation>отправить результаты, сохранённые на этом компьютере, каждый
в папку, для которой он сделан, и выйти; с --results ПАПКА
записи для папки, которой больше нет, уходят в ПАПКУ</translation>
    </message>
    <message>
        <source>--outbox DIR</source>
        <translation>--outbox ПАПКА</translation>
    </message>
    <message>
        <source>with --deliver: the results kept in DIR instead</source>
        <translation>вместе с --deliver: отправить результаты из ПАПКИ</translation>
    </message>
    <message>
        <source>Only one of --summary, --lesson, --teacher, --init-results, --deliver, --check-questions and --export-questions at a time.</source>
        <translation>Можно указать только одно из --summary, --lesson, --teacher, --init-results, --deliver, --check-questions и --export-questions.</translation>
    </message>
    <message>
        <source>--results goes only with the quiz itself and --deliver.</source>
        <translation>--results указывается только для самого теста и для --deliver.</translation>
    </message>
</context>
<context>
    <name>TDeliver</name>
    <message>
        <source>arithquiz: %1 was kept for %2, which no longer exists; delivering it to %3
</source>
        <translation>arithquiz: %1 сохранена для папки %2, которой больше нет; отправляется в %3
</translation>
    </message>
    <message>
        <source>arithquiz: the folder %1 no longer exists; &apos;arithquiz --deliver --results DIR&apos; sends its records to DIR
</source>
        <translation>arithquiz: папки %1 больше нет; «arithquiz --deliver --results ПАПКА» отправит её записи в ПАПКУ
</translation>
    </message>
    <message>
        <source>delivered</source>
        <translation>доставлен</translation>
    </message>
    <message>
        <source>it is not a prepared results folder (arithquiz --init-results)</source>
        <translation>это не подготовленная папка результатов (arithquiz --init-results)</translation>
    </message>
    <message>
        <source>it is not there (the share is not connected)</source>
        <translation>её нет (сетевая папка не подключена)</translation>
    </message>
    <message>
        <source>writing there is not allowed</source>
        <translation>запись туда запрещена</translation>
    </message>
    <message>
        <source>no space is left there</source>
        <translation>там не осталось места</translation>
    </message>
    <message>
        <source>it did not answer in time</source>
        <translation>она не ответила вовремя</translation>
    </message>
    <message>
        <source>writing there failed</source>
        <translation>запись туда не удалась</translation>
    </message>
    <message>
        <source>it could not be kept on this computer</source>
        <translation>его не удалось сохранить на этом компьютере</translation>
    </message>
    <message>
        <source>arithquiz: the kept record %1 cannot be delivered: %2
</source>
        <translation>arithquiz: сохранённую запись %1 нельзя доставить: %2
</translation>
    </message>
    <message>
        <source>arithquiz: %1 result(s) kept in %2, not delivered to %3: %4
</source>
        <translation>arithquiz: результатов сохранено в %2 и не доставлено в %3: %1; причина: %4
</translation>
    </message>
    <message>
        <source>the results folder</source>
        <translation>папку результатов</translation>
    </message>
    <message>
        <source>no results folder is set</source>
        <translation>папка результатов не задана</translation>
    </message>
</context>
<context>
    <name>TExport</name>
    <message>
        <source>cannot create the folder %1</source>
        <translation>не удаётся создать папку %1</translation>
    </message>
    <message>
        <source>%1 is there already; nothing was written</source>
        <translation>%1 уже есть; ничего не записано</translation>
    </message>
    <message>
        <source>cannot write %1</source>
        <translation>не удаётся записать %1</translation>
    </message>
</context>
<context>
    <name>TFolder</name>
    <message>
        <source>too large to be a record</source>
        <translation>слишком велик для записи</translation>
    </message>
    <message>
        <source>cannot read the folder %1: %2</source>
        <translation>не удаётся прочитать папку %1: %2</translation>
    </message>
    <message>
        <source>the file name is not UTF-8</source>
        <translation>имя файла не в кодировке UTF-8</translation>
    </message>
    <message>
        <source>the same record as %1, counted once</source>
        <translation>та же запись, что и %1, учтена один раз</translation>
    </message>
    <message>
        <source>gone before it could be read</source>
        <translation>файл исчез, не успев прочитаться</translation>
    </message>
    <message>
        <source>not a regular file (a symlink, device, FIFO or socket)</source>
        <translation>не обычный файл (ссылка, устройство, канал или сокет)</translation>
    </message>
    <message>
        <source>cannot be read: permission denied</source>
        <translation>не читается: нет доступа</translation>
    </message>
    <message>
        <source>cannot be read: %1</source>
        <translation>не читается: %1</translation>
    </message>
</context>
<context>
    <name>TPrepare</name>
    <message>
        <source>Could not make the folder %1 for the lesson view: %2</source>
        <translation>Не удалось создать папку %1 для хода урока: %2</translation>
    </message>
    <message>
        <source>The folder %1 receives the quizzes&apos; progress for the lesson view.</source>
        <translation>Папка %1 принимает ход тестов для вида урока.</translation>
    </message>
    <message>
        <source>%1 in the folder is not a folder: the lesson view gets no progress.</source>
        <translation>%1 в папке — не папка: вид урока не получит хода тестов.</translation>
    </message>
    <message>
        <source>cannot make the folder %1: %2</source>
        <translation>не удаётся создать папку %1: %2</translation>
    </message>
    <message>
        <source>cannot open the folder %1: %2</source>
        <translation>не удаётся открыть папку %1: %2</translation>
    </message>
    <message>
        <source>Made the folder %1.</source>
        <translation>Создана папка %1.</translation>
    </message>
    <message>
        <source>cannot write the marker %1 into %2: %3</source>
        <translation>не удаётся записать метку %1 в %2: %3</translation>
    </message>
    <message>
        <source>Wrote the marker %1: the folder now receives the pupils&apos; results.</source>
        <translation>Записана метка %1: теперь папка принимает результаты учеников.</translation>
    </message>
    <message>
        <source>Made it a drop folder (mode 3733, owner uid %1, group %2): pupils can add results but cannot list, read or remove the others&apos;; every record belongs to the group %2 and only its owner and that group can read it.</source>
        <translation>Папка стала папкой для сдачи (права 3733, владелец uid %1, группа %2): ученики могут добавлять результаты, но не могут просматривать, читать или удалять чужие; каждая запись принадлежит группе %2, и читать её могут только её владелец и эта группа.</translation>
    </message>
    <message>
        <source>Warning: the group %1 has other accounts too (%2): they can read every record here. Give the folder a group of the teacher&apos;s alone (chgrp GROUP %3) and run this again.</source>
        <translation>Внимание: в группе %1 есть и другие учётные записи (%2): они могут читать все записи здесь. Дайте папке группу, в которой только учитель (chgrp ГРУППА %3), и выполните эту команду снова.</translation>
    </message>
    <message>
        <source>Warning: %1 record(s) here can be read by every account (written before the folder was prepared); a pupil who knows a name can read them.</source>
        <translation>Внимание: записи (%1) здесь может читать любая учётная запись (записаны до подготовки папки); ученик, знающий имя файла, может их прочитать.</translation>
    </message>
    <message>
        <source>Could not make it a drop folder here (%1); the folder&apos;s mode stays %2, and a pupil may be able to read the others&apos; records.</source>
        <translation>Сделать папку папкой для сдачи здесь не удалось (%1); права папки остаются %2, и ученик, возможно, сможет читать чужие записи.</translation>
    </message>
    <message>
        <source>the file system keeps its own modes</source>
        <translation>файловая система задаёт права сама</translation>
    </message>
    <message>
        <source>Removed %1 temporary file(s) of interrupted deliveries older than a day.</source>
        <translation>Удалено временных файлов прерванных доставок старше суток: %1.</translation>
    </message>
    <message>
        <source>
For a Samba share, the same on the server: run this command there on the shared path (as the
teacher&apos;s account, which then owns it), and in the share&apos;s section of smb.conf:
    read only = no
    create mask = 0640
    case sensitive = yes
(without case sensitive, Samba lists the folder before it creates a file, which a drop folder refuses).
Each record takes the folder&apos;s group, as the folder is set-group-ID. Set no force group: it puts
every pupil in that group for the share, and each could read the others&apos; records.
Pupils&apos; accounts then add files there; only the teacher lists and reads them.</source>
        <translation>
Для сетевой папки Samba то же на сервере: выполните эту команду там для общего пути (от имени
учётной записи учителя, которая станет владельцем), а в разделе этой папки в smb.conf укажите:
    read only = no
    create mask = 0640
    case sensitive = yes
(без case sensitive Samba просматривает папку перед созданием файла, а папка для сдачи это запрещает).
Каждая запись получает группу папки: у папки стоит бит set-group-ID. Не указывайте force group: с ним
каждый ученик входит в эту группу в общей папке и может читать чужие записи.
Учётные записи учеников смогут добавлять туда файлы; просматривать и читать их сможет только учитель.</translation>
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
<context>
    <name>TTeacherFile</name>
    <message>
        <source>a symbolic link stands there; it was left alone, choose another name</source>
        <translation>на этом месте стоит ссылка; она оставлена как есть, выберите другое имя</translation>
    </message>
    <message>
        <source>not a regular file; it was left alone, choose another name</source>
        <translation>это не обычный файл; он оставлен как есть, выберите другое имя</translation>
    </message>
    <message>
        <source>a file of another user's; it was left alone, choose another name</source>
        <translation>это файл другого пользователя; он оставлен как есть, выберите другое имя</translation>
    </message>
    <message>
        <source>it was replaced while the file was written; it was left alone</source>
        <translation>его подменили во время записи; он оставлен как есть</translation>
    </message>
</context>
<context>
    <name>TXlsx</name>
    <message>
        <source>cannot create the file</source>
        <translation>не удаётся создать файл</translation>
    </message>
</context>
</TS>
