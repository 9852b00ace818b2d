// scramble_file and descramble_file are one procedure over the key's groups;
// they differ only in what an entry does to the current line.
#include "film_records/scrambler.h"

#include <cstdint>
#include <string>

#include "common/run_error.h"
#include "common/short_string.h"
#include "common/text_file.h"

namespace film_records {

namespace {

using Line = common::ShortString<255>;

struct KeyEntry {
    std::uint8_t position = 0;
    std::uint8_t mark = 0;
    // The 0 0 that the key file gives once its numbers are used up: it ends
    // the current group even when that group's mark is 0 too.
    bool past_end = false;
};

// One entry, and the rest of its line skipped.
KeyEntry read_entry(common::TextFile& key) {
    KeyEntry entry;
    entry.position = common::in_range<std::uint8_t>(key.read_whole_number());
    entry.mark = common::in_range<std::uint8_t>(key.read_whole_number());
    key.skip_line();
    // Numbers read at the end of the text are 0 without an error; an entry of
    // two zeros with nothing left after it is taken for that end, whether the
    // zeros were written or not.
    entry.past_end = entry.position == 0 && entry.mark == 0 && key.at_end();
    return entry;
}

enum class Direction { scramble, descramble };

void copy_by_key(Direction direction, std::string_view source_name, std::string_view key_name,
                 std::string_view target_name, common::Random* random,
                 const common::TimeOfDay* now) {
    common::TextFile source{std::string(source_name)};
    common::TextFile key{std::string(key_name)};
    common::TextFile target{std::string(target_name)};
    source.open_for_reading();
    key.open_for_reading();
    target.create_for_writing();

    KeyEntry pending = read_entry(key);
    std::uint8_t current_mark = pending.mark;
    if (direction == Direction::scramble) random->seed_random_from_clock(*now);

    while (!key.at_end()) {
        Line line;
        source.read_line(line); // empty once the source is used up
        source.skip_line();     // and what a line holds beyond 255 characters is lost
        std::uint8_t k = 0;     // letters inserted into this line so far
        while (pending.mark == current_mark && !pending.past_end) {
            if (direction == Direction::scramble) {
                auto letter = static_cast<char>('a' + random->random_below(26));
                line.insert_at(std::size_t{pending.position} + k, letter);
                k = common::in_range<std::uint8_t>(k + 1);
            } else {
                line.delete_at(pending.position);
            }
            pending = read_entry(key);
        }
        target.write_text(line.str());
        target.write_line_end();
        current_mark = pending.mark;
    }

    source.close();
    key.close();
    target.close();
}

} // namespace

void scramble_file(std::string_view source, std::string_view key, std::string_view target,
                   common::Random& random, const common::TimeOfDay& now) {
    copy_by_key(Direction::scramble, source, key, target, &random, &now);
}

void descramble_file(std::string_view source, std::string_view key, std::string_view target) {
    copy_by_key(Direction::descramble, source, key, target, nullptr, nullptr);
}

} // namespace film_records
