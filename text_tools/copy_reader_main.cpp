// copy_reader: the first line of "kopia.txt" read, "oci" put into the file.
#include "common/run_main.h"
#include "text_tools/copy_reader.h"

int main() { return common::run_main(text_tools::copy_reader); }
