// The text-file reader with its number reading, on any file: a run of reads
// chosen by the input's first bytes goes over the rest of the input held as
// a file. A read may end the run only with 106 (not a number) or 205 (a Real
// beyond range); lines stop before a 13 or 26 and keep to their length; the
// end of the text reads as 26. Each number read is written into a second
// file and read back, which must give the same number.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "common/run_error.h"
#include "common/text_file.h"
#include "fuzz/fuzz_folder.h"

namespace {

using fuzz::check;

enum Op : std::uint8_t { read_char, read_line, skip_line, read_whole, read_real, op_count };

struct Number {
    bool whole;
    double value;
    int decimals;
};

// Writes the numbers the way the programs write them, then reads them back.
void check_numbers_read_back(const std::vector<Number>& numbers) {
    {
        common::TextFile out{"numbers.txt"};
        out.create_for_writing();
        for (const Number& n : numbers) {
            if (n.whole)
                out.write_whole_number(static_cast<long long>(n.value), 3);
            else
                out.write_real(n.value, 0, n.decimals);
            out.write_line_end();
        }
        out.close();
    }
    common::TextFile in{"numbers.txt"};
    in.open_for_reading();
    for (const Number& n : numbers) {
        if (n.whole) {
            check(in.read_whole_number() == static_cast<std::int32_t>(n.value), "a whole number read back differs");
        } else {
            double back = in.read_real();
            // Half a unit of the last decimal written, and a few steps of the double.
            double step = std::nextafter(std::fabs(n.value), INFINITY) - std::fabs(n.value);
            double room = 0.5 * std::pow(10.0, -n.decimals) * (1 + 1e-9) + 4 * step;
            check(std::fabs(back - n.value) <= room, "a Real read back is off by more than its rounding");
        }
    }
    check(in.read_line(255).empty(), "the last number's line holds more than the number");
    in.skip_line();
    check(in.at_end(), "the numbers file holds more than was written");
    in.close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider input(data, size);
    std::string ops = input.ConsumeRandomLengthString(64);
    std::string text = input.ConsumeRemainingBytesAsString();

    fuzz::Folder& folder = fuzz::Folder::fresh();
    folder.put("text.txt", text);

    common::TextFile file{"text.txt"};
    file.open_for_reading();
    std::vector<Number> numbers;
    try {
        for (unsigned char o : ops) {
            check(!file.at_end() || file.at_line_end(), "at the end but not at a line end");
            check(file.any_left() || file.at_end(), "nothing left but not at the end");
            bool was_at_end = file.at_end();
            switch (o % op_count) {
            case read_char: {
                bool left = file.any_left();
                unsigned char c = file.read_char();
                check(left || c == 26, "the physical end did not read as 26");
                break;
            }
            case read_line: {
                std::size_t max = o / op_count; // 0 to 50
                std::string line = file.read_line(max);
                check(line.size() <= max, "a line longer than asked for");
                check(line.find_first_of("\r\x1a") == std::string::npos, "a line holds its 13 or a 26");
                check(file.at_line_end() || line.size() == max, "a line stopped short of its end");
                break;
            }
            case skip_line:
                file.skip_line();
                break;
            case read_whole: {
                std::int32_t v = file.read_whole_number();
                check(!was_at_end || v == 0, "a whole number read at the end of the text is not 0");
                numbers.push_back({true, static_cast<double>(v), 0});
                break;
            }
            case read_real: {
                double v = file.read_real();
                check(std::isfinite(v) && std::fabs(v) <= common::real_max, "a Real beyond range was read");
                check(!was_at_end || v == 0, "a Real read at the end of the text is not 0");
                numbers.push_back({false, v, o / op_count % 12});
                break;
            }
            }
        }
    } catch (const common::RunError& e) {
        check(e.code == common::error::bad_number || e.code == common::error::real_overflow,
              "a read ended with a code other than 106 or 205");
    }
    file.close();
    check_numbers_read_back(numbers);
    return 0;
}
