/*
 * Hands the whole run to RunQuiz and returns its exit status.
 */
#include "app/startup.h"

int main(int argc, char **argv)
{
    return RunQuiz(argc, argv);
}
