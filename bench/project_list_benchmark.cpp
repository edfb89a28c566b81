// The projects list over a library of 10,000 actions in 100 projects, in the launched
// application's content area.
//
// ProjectListFirstScreen: a new projects list set as the content's root, its outline nodes,
// flattened sections and visible rows made, laid out and the window drawn; beside reading the same
// rows (every project and action) from the cache with SQLite and drawing as many rows and section
// headers as the list shows with Cairo and Pango directly.
//
// CheckBoxTap: a tap on the first visible row's check box, from the touch to the completion's
// transaction on disk (the button's action, the list's answer and the save as the event's undo
// group closes); beside the same change saved with the store's bare saveTransaction.
#include <cairo.h>
#include <pango/pangocairo.h>
#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "app/Classes/VornContentViewController.h"
#include "app/Controllers/ActionCell.h"
#include "app/Controllers/OutlineController.h"
#include "bench/LibraryApplication.h"
#include "bench/PairedComparison.h"
#include "bench/RatioReporter.h"
#include "bench/StoreBenchSupport.h"
#include "model/TQMTask.h"
#include "object-database/VYVDatabase.h"
#include "platform/Foundation/NSUndoManager.h"
#include "platform/TextEngine/FontConfiguration.h"

namespace {

constexpr int Width = 768, Height = 1024;

// Every row the projects list stands on, read as a list reads them: each column of each row.
class CacheRows {
public:
    explicit CacheRows(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            vorn_bench::fail("cannot open the cache");
    }
    ~CacheRows() { sqlite3_close(_db); }
    CacheRows(const CacheRows&) = delete;
    CacheRows& operator=(const CacheRows&) = delete;

    size_t read() {
        return readAll("SELECT * FROM ProjectInfo") + readAll("SELECT * FROM Task ORDER BY parent, rank");
    }

private:
    size_t readAll(const char* sql) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            vorn_bench::fail(sqlite3_errmsg(_db));
        size_t bytes = 0;
        const int columns = sqlite3_column_count(statement);
        while (sqlite3_step(statement) == SQLITE_ROW)
            for (int column = 0; column < columns; ++column)
                if (sqlite3_column_type(statement, column) == SQLITE_TEXT) {
                    std::string text(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)));
                    bytes += text.size();
                } else {
                    bytes += size_t(sqlite3_column_double(statement, column) != 0);
                }
        sqlite3_finalize(statement);
        return bytes;
    }

    sqlite3* _db = nullptr;
};

// Rows and section headers as the list draws them: a header band with its title; a row with a
// check box, its title, a second line and a separator.
class DirectRows {
public:
    DirectRows() {
        _surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, Width, Height);
        _cr = cairo_create(_surface);
        _pango = vorn_text::newContext();
        _layout = pango_layout_new(_pango);
        _title = font("Helvetica", 17);
        _detail = font("Helvetica", 13);
        _header = font("Helvetica Bold", 20);
    }
    ~DirectRows() {
        for (PangoFontDescription* each : {_title, _detail, _header})
            pango_font_description_free(each);
        g_object_unref(_layout);
        g_object_unref(_pango);
        cairo_destroy(_cr);
        cairo_surface_destroy(_surface);
    }
    DirectRows(const DirectRows&) = delete;
    DirectRows& operator=(const DirectRows&) = delete;

    void draw(size_t headers, size_t rows) {
        cairo_set_source_rgb(_cr, 1, 1, 1);
        cairo_paint(_cr);
        double y = 64;
        for (size_t header = 0; header < headers; ++header) {
            cairo_set_source_rgb(_cr, 0.9, 0.91, 0.93);
            cairo_rectangle(_cr, 0, y, Width, OutlineController::ContentSectionHeaderHeight);
            cairo_fill(_cr);
            text(_header, "project " + std::to_string(header), 20, y + 16);
            y += OutlineController::ContentSectionHeaderHeight;
        }
        for (size_t row = 0; row < rows; ++row) {
            const double top = 64 + (double(row) + double(headers)) * OutlineController::ActionRowHeight;
            cairo_set_source_rgb(_cr, 0.4, 0.4, 0.45);
            cairo_arc(_cr, Width - 40, top + 26, 11, 0, 6.2832);
            cairo_stroke(_cr);
            text(_title, "action " + std::to_string(row), 52, top + 6);
            text(_detail, "context " + std::to_string(row % 50), 52, top + 29);
            cairo_set_source_rgb(_cr, 0.88, 0.88, 0.89);
            cairo_rectangle(_cr, 0, top + OutlineController::ActionRowHeight - 1, Width, 1);
            cairo_fill(_cr);
        }
        cairo_surface_flush(_surface);
    }

private:
    static PangoFontDescription* font(const char* family, double size) {
        PangoFontDescription* made = pango_font_description_from_string(family);
        pango_font_description_set_absolute_size(made, size * PANGO_SCALE);
        return made;
    }
    void text(PangoFontDescription* font, const std::string& shown, double x, double y) {
        cairo_set_source_rgb(_cr, 0, 0, 0);
        pango_layout_set_font_description(_layout, font);
        pango_layout_set_text(_layout, shown.data(), int(shown.size()));
        cairo_move_to(_cr, x, y);
        pango_cairo_show_layout(_cr, _layout);
    }

    cairo_surface_t* _surface;
    cairo_t* _cr;
    PangoContext* _pango;
    PangoLayout* _layout;
    PangoFontDescription *_title, *_detail, *_header;
};

// A new projects list as the content area's screen, laid out and drawn.
Ref<OutlineController> showProjectsList(vorn_bench::LaunchedApplication& launched) {
    Ref<OutlineController> list = make<OutlineController>();
    list->setShowProjectsAtTopLevel(true);
    launched.controller->contentViewController()->setRootViewController_animated(list, false);
    launched.host.advance(0);
    benchmark::DoNotOptimize(launched.host.renderWindow());
    return list;
}

// The section headers and rows the list shows.
std::pair<size_t, size_t> shownHeadersAndRows(UITableView* table) {
    Ref<NSArray> paths = table->indexPathsForVisibleRows();
    size_t headers = 0;
    for (NSInteger section = 0; section < table->numberOfSections(); ++section)
        if (UIView* header = table->headerViewForSection(section); header && !header->isHidden())
            ++headers;
    return {headers, paths->count()};
}

void ProjectListFirstScreen(benchmark::State& state) {
    vorn_bench::LibraryApplication launched("project-list-bench");
    if (launched.projects.empty())
        return state.SkipWithError("the library could not be saved");
    // A plain screen between the runs, so that each list is made anew.
    auto clear = [&] {
        launched.controller->contentViewController()->setRootViewController_animated(make<UIViewController>(), false);
        launched.host.advance(0);
    };
    Ref<OutlineController> shown = showProjectsList(launched);
    const auto [shownHeaders, shownRows] = shownHeadersAndRows(shown->tableView());
    const size_t headers = shownHeaders, rows = shownRows;
    if (rows == 0)
        return state.SkipWithError("the list shows no rows");
    shown = nullptr;
    clear();
    CacheRows cache(launched.controller->dataStore()->database()->connectedURL()->path()->UTF8String());
    DirectRows direct;
    auto ours = [&] {
        double seconds = vorn_bench::wallSecondsOf([&] { benchmark::DoNotOptimize(showProjectsList(launched)); });
        clear();
        return seconds;
    };
    auto baseline = [&] {
        return vorn_bench::wallSecondsOf([&] {
            benchmark::DoNotOptimize(cache.read());
            direct.draw(headers, rows);
        });
    };
    vorn_bench::compareInterleaved(state, ours, baseline);
    state.counters["headers"] = double(headers);
    state.counters["rows"] = double(rows);
}

BENCHMARK(ProjectListFirstScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// The first action row on screen, or null.
ActionCell* firstActionCell(UITableView* table) {
    Ref<NSArray> paths = table->indexPathsForVisibleRows();
    for (const id& path : *paths)
        if (auto* cell = cast<ActionCell>(table->cellForRowAtIndexPath(cast<NSIndexPath>(path.get()))))
            return cell;
    return nullptr;
}

void touch(HeadlessHost& host, CGPoint where, UITouchPhase phase) {
    HostEvent event;
    event.type = HostEventType::Touch;
    event.touchID = 1;
    event.phase = phase;
    event.location = where;
    host.send(event);
}

void CheckBoxTap(benchmark::State& state) {
    vorn_bench::LibraryApplication launched("check-box-bench");
    if (launched.projects.empty())
        return state.SkipWithError("the library could not be saved");
    Ref<OutlineController> list = showProjectsList(launched);
    launched.host.advance(1);
    // The last project's actions are far below the screen: the baseline's change shows nowhere.
    Ref<TQMTask> baselineAction = cast<TQMTask>(launched.projects.back()->childrenArray()->objectAtIndex(0));

    int passes = 0;
    auto ours = [&] {
        ActionCell* cell = firstActionCell(list->tableView());
        if (!cell)
            return state.SkipWithError("no action row on screen"), 0.0;
        UIButton* box = cell->checkboxButton();
        const CGRect bounds = box->bounds();
        const CGPoint where = box->convertPoint_toView(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)), nullptr);
        Ref<TQMTask> action = cell->action();
        const bool wasCompleted = action->completed();
        int taken = 0;
        double seconds = vorn_bench::wallSecondsOf([&] {
            touch(launched.host, where, UITouchPhaseBegan);
            touch(launched.host, where, UITouchPhaseEnded);
            // The event's undo group closes, and saves, as the loop's pass ends.
            taken = launched.runPassesUntilSaved();
        });
        passes = std::max(passes, taken);
        if (action->completed() == wasCompleted || taken == 0)
            state.SkipWithError("the tap saved no completion");
        // The list's update and the check box's highlight end outside the timing.
        launched.host.advance(1);
        return seconds;
    };
    auto baseline = [&] {
        double seconds = launched.toggleCompletionAndSaveDirectly(baselineAction);
        if (seconds < 0)
            state.SkipWithError("the bare save failed");
        launched.host.advance(1);
        return seconds;
    };
    vorn_bench::compareInterleaved(state, ours, baseline);
    state.counters["passes"] = passes;
}

BENCHMARK(CheckBoxTap)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

}  // namespace

int main(int argc, char** argv) {
    return vorn_bench::runWithRatios(argc, argv, {
        {"a 10,000-action projects list to its drawn first screen", "ProjectListFirstScreen", "",
         "SQLite reading the same rows, Cairo and Pango drawing the visible rows", 3.0},
        {"a check-box tap to its transaction on disk", "CheckBoxTap", "",
         "the same change saved with the bare saveTransaction", 1.3},
    });
}
