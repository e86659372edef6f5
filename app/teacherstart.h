// The teacher's program, arithquiz-teacher: the results window ("Результаты
// теста"), the class table on the command line (--summary with --csv,
// --xlsx, --pdf) and the folder reader the window starts (--read-folder).
#pragma once

// Runs the teacher's program; returns the exit code.
int RunTeacherProgram(int &argc, char **argv);
