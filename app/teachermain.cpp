/*
 * Passes the command line to RunTeacherProgram and exits with its result.
 */
#include "app/teacherstart.h"

int main(int argc, char **argv)
{
    return RunTeacherProgram(argc, argv);
}
