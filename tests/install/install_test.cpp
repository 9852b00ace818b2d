// The programs installed as a user installs them. cmake --install puts the
// twelve programs, their manual pages, the sample data and the README
// under a prefix, and the README's quick start works from there; the
// Debian package that cpack makes, opened into a scratch root, holds the
// same, depends on the package of every library the programs link, and its
// programs run; man shows every page without a warning.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "common/test_scratch_folder.h"
#include "tests/support/child_process.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;
using common::testing::ScratchFolder;
using test_support::read_file;

const fs::path source_dir{DVANAST_SOURCE_DIR};

// Section 1 for the two text tools, 6 for the games and pictures.
const std::map<std::string, int> programs = {
    {"island_areas", 6}, {"lake_areas", 6},  {"film_fees", 6},      {"film_counts", 6},
    {"star_shapes", 6},  {"triple_dice", 6}, {"star_wave", 6},      {"line_sketch", 6},
    {"star_quadrants", 6}, {"star_frame", 6}, {"end_masker", 1},    {"copy_reader", 1},
};

struct Ran {
    int status = -1;
    std::string out;
};

// Runs a shell command; its status and standard output (standard error
// goes where the command sends it).
Ran shell(const std::string& command) {
    const auto ran = test_support::run_to_end(
        {.command = {"sh", "-c", command}, .error = test_support::Stream::inherited()});
    return {ran.end()->exited ? ran.end()->status : 1000, ran.out()};
}

std::string quoted(const fs::path& path) { return "'" + path.string() + "'"; }

std::set<std::string> names_in(const fs::path& dir) {
    std::set<std::string> names;
    if (!fs::is_directory(dir)) return names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename());
    return names;
}

// What every install holds under `prefix`, whichever way it was made.
void expect_installed(const fs::path& prefix) {
    std::set<std::string> binaries, section_1, section_6;
    for (const auto& [name, section] : programs) {
        binaries.insert(name);
        (section == 1 ? section_1 : section_6).insert(name + "." + std::to_string(section));
    }
    EXPECT_EQ(names_in(prefix / "bin"), binaries);
    for (const std::string& name : binaries) {
        const auto perms = fs::status(prefix / "bin" / name).permissions();
        EXPECT_NE(perms & fs::perms::others_exec, fs::perms::none) << name << " cannot be run by everyone";
    }
    EXPECT_EQ(names_in(prefix / "share" / "man" / "man1"), section_1);
    EXPECT_EQ(names_in(prefix / "share" / "man" / "man6"), section_6);
    EXPECT_EQ(names_in(prefix / "share" / "dvanast" / "sample"), names_in(source_dir / "sample"));
    for (const std::string& name : names_in(source_dir / "sample"))
        EXPECT_EQ(read_file(prefix / "share" / "dvanast" / "sample" / name), read_file(source_dir / "sample" / name)) << name;
    EXPECT_EQ(read_file(prefix / "share" / "doc" / "dvanast" / "README.md"), read_file(source_dir / "README.md"));
}

TEST(Install, CmakeInstallPutsEverythingUnderThePrefixAndTheQuickStartWorks) {
    ScratchFolder scratch("dvanast-install");
    const fs::path prefix = scratch.path() / "prefix";
    const Ran install = shell(std::string("'") + DVANAST_CMAKE + "' --install '" + DVANAST_BUILD_DIR + "' --prefix " +
                              quoted(prefix) + " 2>&1");
    ASSERT_EQ(install.status, 0) << install.out;
    expect_installed(prefix);

    // The README's third way: the sample copied into a folder of one's
    // own, film_fees run there from the PATH (piped: "x" is its key).
    const fs::path home = scratch.path() / "home";
    fs::create_directory(home);
    const Ran run = shell("cd " + quoted(home) + " && cp -r " + quoted(prefix / "share/dvanast/sample") +
                          " films && cd films && printf x | env -u DVANAST_KEYS PATH=" + quoted(prefix / "bin") +
                          ":/usr/bin:/bin film_fees");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("Honore Eda Vlkolinskeho za filmy:"), std::string::npos) << run.out;
    EXPECT_EQ(read_file(home / "films" / "filmy1.txt"), read_file(home / "films" / "filmy.txt"));
    EXPECT_TRUE(fs::exists(home / "films" / "kfilmy.txt"));
}

// The packages of the shared libraries a program needs, by the library
// found for each name the program asks for.
std::set<std::string> packages_of_libraries(const fs::path& program) {
    std::set<std::string> packages;
    const std::string needed = shell("objdump -p " + quoted(program)).out;
    const std::string found = shell("ldd " + quoted(program)).out;
    const std::regex needed_line{R"(NEEDED\s+(\S+))"};
    for (std::sregex_iterator m(needed.begin(), needed.end(), needed_line), end; m != end; ++m) {
        const std::string soname = (*m)[1];
        std::smatch where;
        const std::regex ldd_line{"(\\S*/)?" + std::regex_replace(soname, std::regex{R"([.+])"}, R"(\$&)") +
                                  R"((\s+=>\s+(\S+))?)"};
        if (!std::regex_search(found, where, ldd_line)) {
            ADD_FAILURE() << program << ": " << soname << " is not found";
            continue;
        }
        const fs::path path = where[3].matched ? fs::path(where[3].str()) : fs::path(where[0].str());
        // The library's folder and name, in whichever of /lib and /usr/lib
        // the package lists it.
        const Ran owner = shell("dpkg-query -S '*/" + path.parent_path().filename().string() + "/" +
                                path.filename().string() + "' 2>/dev/null");
        const std::size_t colon = owner.out.find(':');
        if (owner.status != 0 || colon == std::string::npos) {
            ADD_FAILURE() << program << ": no package has " << path;
            continue;
        }
        packages.insert(owner.out.substr(0, colon));
    }
    return packages;
}

std::set<std::string> depends_names(const std::string& depends) {
    std::set<std::string> names;
    const std::regex name{R"((?:^|,)\s*([a-z0-9][a-z0-9+.-]*))"};
    for (std::sregex_iterator m(depends.begin(), depends.end(), name), end; m != end; ++m) names.insert((*m)[1]);
    return names;
}

TEST(Install, TheDebianPackageHoldsTheProgramsWithTheirDependenciesAndRuns) {
    ScratchFolder scratch("dvanast-package");
    const fs::path dist = scratch.path() / "dist";
    const Ran pack = shell(std::string("'") + DVANAST_CPACK + "' -G DEB --config '" + DVANAST_BUILD_DIR +
                           "/CPackConfig.cmake' -B " + quoted(dist) + " 2>&1");
    ASSERT_EQ(pack.status, 0) << pack.out;
    fs::path deb;
    for (const auto& entry : fs::directory_iterator(dist))
        if (entry.path().extension() == ".deb") deb = entry.path();
    ASSERT_FALSE(deb.empty()) << "no package in " << dist;
    EXPECT_EQ(shell("dpkg-deb -f " + quoted(deb) + " Package").out, "dvanast\n");
    EXPECT_EQ(shell("dpkg-deb -f " + quoted(deb) + " Section").out, "games\n");

    const fs::path root = scratch.path() / "root";
    ASSERT_EQ(shell("dpkg-deb -x " + quoted(deb) + " " + quoted(root)).status, 0);
    expect_installed(root / "usr");

    const std::set<std::string> depends = depends_names(shell("dpkg-deb -f " + quoted(deb) + " Depends").out);
    for (const auto& [name, section] : programs)
        for (const std::string& package : packages_of_libraries(root / "usr" / "bin" / name))
            EXPECT_TRUE(depends.contains(package)) << name << " needs " << package << ", which the package does not name";

    // Programs of the package at work: the dice of the README's key
    // script, and a survey, which links the window and the pictures.
    struct Case {
        std::string program, keys, shown;
    };
    const std::vector<Case> cases = {
        {"triple_dice", (source_dir / "docs/pictures/keys/triple_dice.keys").string(), "16000"},
        {"island_areas", "nographics\nwait 31000 Enter", "Chyba v inicializacii"},
    };
    for (const Case& c : cases) {
        const fs::path work = scratch.path() / c.program;
        fs::create_directory(work);
        std::string keys = c.keys;
        if (!fs::exists(keys)) {
            std::ofstream(work / "keys") << c.keys << "\n";
            keys = (work / "keys").string();
        }
        const Ran run = shell("cd " + quoted(work) + " && DVANAST_KEYS=" + quoted(fs::path(keys)) + " DVANAST_DUMP=dump " +
                              quoted(root / "usr" / "bin" / c.program) + " >/dev/null");
        EXPECT_EQ(run.status, 0) << c.program;
        EXPECT_NE(read_file(work / "dump" / "final.txt").find(c.shown), std::string::npos) << c.program;
    }
}

TEST(Install, ManShowsEveryPageWithoutAWarning) {
    const fs::path pages = fs::path(DVANAST_BUILD_DIR) / "man";
    for (const auto& [name, section] : programs) {
        const fs::path page = pages / (name + "." + std::to_string(section));
        ASSERT_TRUE(fs::exists(page)) << page;
        ScratchFolder scratch("dvanast-man");
        const Ran man = shell("MANWIDTH=80 man --warnings -l " + quoted(page) + " 2>" + quoted(scratch.path() / "warnings"));
        EXPECT_EQ(man.status, 0) << name;
        EXPECT_EQ(read_file(scratch.path() / "warnings"), "") << name;
        // What a manual page says: what the program does, its keys (the
        // ten with a screen), its exit statuses, environment and files.
        std::vector<std::string> headings = {"NAME", "SYNOPSIS", "DESCRIPTION", "EXIT STATUS", "ENVIRONMENT", "FILES"};
        if (section == 6) headings.push_back("KEYS");
        for (const std::string& heading : headings)
            EXPECT_NE(man.out.find("\n" + heading + "\n"), std::string::npos) << name << " has no " << heading;
        EXPECT_NE(man.out.find("\n       " + name + " - "), std::string::npos) << name << " does not name itself";
    }
}

} // namespace
