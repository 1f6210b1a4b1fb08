/*
 * Sets SIGPIPE to be ignored throughout the process, with no flags.
 */
#include "BrokenPipe.h"

#include <signal.h>

void AfxIgnoreBrokenPipe()
{
    struct sigaction action {};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    sigaction(SIGPIPE, &action, nullptr);
}
