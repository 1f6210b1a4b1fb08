// The print server's filter: the same application, run on the job the
// server hands over.
#include "FilterJob.h"

int main(int argc, char** argv)
{
    return FilterJobMain(argc, argv);
}
