// Lumo as a CUPS filter: "lumotopdf job-id user title copies options [file]".
// The text (the file, else standard input) is printed as "lumo /p" prints
// it, with the option words of the job's options, into a PDF on standard
// output. Messages go to standard error as CUPS's "ERROR:" lines; the exit
// status is 0 only when the whole PDF was written.
#pragma once

int AfxCupsFilterMain(int argc, char** argv);
