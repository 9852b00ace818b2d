/*
 * Runs the surveys' own drawing routines on a scripted console and returns the framebuffer each
 * run leaves in its graphics field. A routine draws only once start_graphics has succeeded, and
 * the script's keys carry the run to its end. survey_picture maps a name given as text to one of
 * these runs, so each request draws afresh and nothing is kept between calls.
 */
#include "tests/emulators/survey_pictures.h"

#include "surveys/island_survey.h"
#include "surveys/lake_survey.h"
#include "screen/scripted/scripted_run.h"

namespace emulators {

screen::Framebuffer island_chart() {
    // The fixed map's text phase first: the chart shows the areas it found.
    return screen::run_scripted(
               [](screen::Console& con) {
                   island_areas::Survey survey(con, island_areas::island_map);
                   survey.text_phase();
                   if (survey::start_graphics(con)) survey.draw_island_chart();
               },
               "Enter x")
        .graphics;
}

screen::Framebuffer island_spiral() {
    // One pass of the half circles: the key after 5 ms stops it.
    return screen::run_scripted(
               [](screen::Console& con) {
                   island_areas::Survey survey(con, island_areas::island_map);
                   // No text phase comes before this, unlike the chart: the spiral is drawn from
                   // its three arguments on a new survey.
                   if (survey::start_graphics(con)) survey.draw_spiral(10, 100, 10);
               },
               "wait 5 x")
        .graphics;
}

screen::Framebuffer lake_arches() {
    return screen::run_scripted(
               [](screen::Console& con) {
                   lake_areas::Survey survey(con, lake_areas::lake_map);
                   if (survey::start_graphics(con)) survey.draw_arches(10, 200, 20);
               },
               "wait 5 x")
        .graphics;
}

std::optional<screen::Framebuffer> survey_picture(std::string_view name) {
    if (name == "chart") return island_chart();
    if (name == "spiral") return island_spiral();
    if (name == "arches") return lake_arches();
    return std::nullopt;
}

} // namespace emulators
