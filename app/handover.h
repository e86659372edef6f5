// The pupil's program and the teacher's are two programs installed side by
// side: the teacher's (arithquiz-teacher) carries the reports, the PDF and
// XLSX writers and printing, which a pupil's quiz never maps. `arithquiz
// --summary ...` and `arithquiz --teacher ...` keep working for scripts and
// the manual: the pupil's program hands its whole command line over.
#pragma once

#include <QString>

// The teacher's program beside this one.
QString TeacherProgram();

// Replaces this process with the teacher's program, given the same
// arguments; returns only when that cannot be done (the line on stderr
// says why), with status 1.
int HandOverToTeacher(int argc, char **argv);
