// end_masker: "pr6.txt" copied to "kopia.txt" with every "end" masked.
#include "common/run_main.h"
#include "text_tools/end_masker.h"

int main() { return common::run_main(text_tools::end_masker); }
