// The shared dialogs and stores against plain loops over the same data.
// Array viewer over 100,000 rows x 3 columns: Init, one quick-search key
// and a three-word filter, each against a plain loop over the texts
// (compare ArrayViewer* with PlainTexts*). Row holder: 100,000 Add and
// 10,000 RemoveAt at the front against std::vector. Drawing store of 1,000
// drawings of 100 KB: PutDrawing against a synced plain copy of the store,
// GetDrawing against a plain read of 100 KB.

#include "bench/bench_folder.h"
#include "base/word_search.h"
#include "core/apartment.h"
#include "documents/array_viewer.h"
#include "documents/data_holder.h"
#include "documents/drawing_storage.h"
#include "platform/codepage/codepage.h"
#include "platform/storage/compound_codec.h"
#include "platform/utility/text_ops.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace bau;

// `rowText` picks from these by remainder, so the list must keep eight entries for its `% 8` and
// `/ 8` steps.
const char* kWords[] = {"Dach", "Ziegel", "Holz", "Beton", "Stahl", "Fenster", "Tür", "Putz"};

// The three words are the lowest three base-8 digits of `r`, lowest first: row 136 is 2·64 + 1·8 +
// 0 and gives "Dach Ziegel Holz Nr 136". The words repeat every 512 rows, only the number differs.
// Six rows of each 512 hold those three words in some order, which is what both filter benchmarks
// look for.
std::string rowText(Long r) {
    return std::string(kWords[r % 8]) + " " + kWords[(r / 8) % 8] + " " + kWords[(r / 64) % 8] + " Nr " +
           std::to_string(r);
}

// Row 0 holds the column headings and the data starts at row 1, so `n` rows need the bounds 0 to
// `n`.
Variant viewerArray(Long n) {
    Variant w = Variant::array(0, n, 1, 3);
    for (Long c = 1; c <= 3; ++c) w.at(0, c) = "Spalte" + std::to_string(c);
    for (Long r = 1; r <= n; ++r) {
        // The added million keeps the keys equally long, K1000001 up to K1100000 at 100,000 rows.
        w.at(r, 1) = "K" + std::to_string(1000000 + r);
        w.at(r, 2) = rowText(r);
        w.at(r, 3) = std::to_string(r * 7);
    }
    return w;
}

// Copies the cells row by row and leaves out the headings in row 0. The space is reserved first,
// so the time measured goes into making the texts and not into growing the vector.
std::vector<std::string> plainTexts(const Variant& w, Long n) {
    std::vector<std::string> t;
    t.reserve(std::size_t(n) * 3);
    for (Long r = 1; r <= n; ++r)
        for (Long c = 1; c <= 3; ++c) t.push_back(w.at(r, c).toString());
    return t;
}

void ArrayViewerInit(benchmark::State& state) {
    Apartment::reset();
    Variant w = viewerArray(state.range(0));
    for (auto _ : state) {
        // A new viewer for each pass: its construction and destruction count towards the time,
        // while the array is built once outside the loop.
        QV4ArrayViewerFrm v;
        v.Init(1000, "Liste", w);
        benchmark::DoNotOptimize(v.SS().MaxRows());
    }
}
// Two sizes a factor of ten apart show whether the time grows in step with the rows.
BENCHMARK(ArrayViewerInit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void PlainTextsInit(benchmark::State& state) {
    Variant w = viewerArray(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(plainTexts(w, state.range(0)));
}
BENCHMARK(PlainTextsInit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// One key of the quick search that finds the last row.
void ArrayViewerQuickSearch(benchmark::State& state) {
    Apartment::reset();
    const Long n = state.range(0);
    Variant w = viewerArray(n);
    // Every row but the last now starts with "A", so the search for "z" has no earlier match: the
    // longest way through the column.
    for (Long r = 1; r < n; ++r) w.at(r, 1) = "A" + std::to_string(r);
    w.at(n, 1) = "Z";
    QV4ArrayViewerFrm v;
    v.Init(1000, "Liste", w);
    for (auto _ : state) {
        v.SS().pressKey(40);  // a new search each time
        v.SS().typeText("z");
        benchmark::DoNotOptimize(v.SS().ActiveRow());
    }
}
BENCHMARK(ArrayViewerQuickSearch)->Arg(100000)->Unit(benchmark::kMillisecond);

void PlainTextsQuickSearch(benchmark::State& state) {
    const Long n = state.range(0);
    std::vector<std::string> col1(static_cast<std::size_t>(n));
    for (Long r = 1; r < n; ++r) col1[std::size_t(r - 1)] = "A" + std::to_string(r);
    // The vector counts from 0, so row `n` lies at `n - 1`; `n` must be at least 1 for `back()` to
    // exist.
    col1.back() = "Z";
    for (auto _ : state) {
        std::size_t found = 0;
        // The empty check must come before the look at the first character. The cast to unsigned
        // char keeps characters above 127 from turning negative on their way into the upper-case
        // function.
        for (std::size_t r = 0; r < col1.size(); ++r)
            if (!col1[r].empty() && upperCp1252(static_cast<unsigned char>(col1[r][0])) == 'Z') {
                found = r;
                break;
            }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(PlainTextsQuickSearch)->Arg(100000)->Unit(benchmark::kMillisecond);

// F3 with three words over the second column, then all rows shown again.
void ArrayViewerFilter(benchmark::State& state) {
    Apartment::reset();
    const Long n = state.range(0);
    QV4ArrayViewerFrm v;
    v.Init(1000, "Liste", viewerArray(n));
    GridModel& g = v.SS();
    std::string word;
    int16_t result = 0;
    for (auto _ : state) {
        // The filter loop of F3 without its input dialog.
        S_SuchWorte(1, "dach ziegel holz", word, result);
        // Redrawing stays off while rows are hidden one by one; switching it on again below is
        // still part of the measured time.
        g.setReDraw(false);
        std::string text;
        for (Long r = 1; r <= n; ++r) {
            // Assigning to `text` copies the cell, so the conversion to capitals leaves the grid's
            // own text alone. The string lives outside the loop and can reuse its buffer from row
            // to row.
            text = g.cellTextRef(r, 2);
            util::UpperTbl(text, "\xE4\xC4\xF6\xD6\xFC\xDC");
            S_SuchWorte(2, "", text, result);
            // This loop only hides rows and never shows one, so each pass relies on all rows being
            // visible when it starts.
            if (result == 0) g.setRowHidden(r, true);
        }
        g.setReDraw(true);
        // Showing the rows again prepares the next pass and is kept out of the time.
        state.PauseTiming();
        for (Long r = 1; r <= n; ++r) g.setRowHidden(r, false);
        state.ResumeTiming();
    }
}
BENCHMARK(ArrayViewerFilter)->Arg(100000)->Unit(benchmark::kMillisecond);

void PlainTextsFilter(benchmark::State& state) {
    const Long n = state.range(0);
    std::vector<std::string> col2;
    for (Long r = 1; r <= n; ++r) col2.push_back(rowText(r));
    // Already in capitals, because `find` below compares byte by byte with a text converted to
    // capitals.
    const std::string words[] = {"DACH", "ZIEGEL", "HOLZ"};
    // One entry more than there are rows, so that the index is the row number as in the grid;
    // entry 0 stays unused.
    std::vector<bool> hidden(std::size_t(n) + 1);
    for (auto _ : state) {
        for (std::size_t r = 0; r < col2.size(); ++r) {
            std::string text = upperCp1252(col2[r]);
            bool all = std::all_of(std::begin(words), std::end(words),
                                   [&](const std::string& w) { return text.find(w) != std::string::npos; });
            // Writes both outcomes, so unlike the grid this needs no reset between passes.
            hidden[r + 1] = !all;
        }
        benchmark::DoNotOptimize(hidden);
    }
}
BENCHMARK(PlainTextsFilter)->Arg(100000)->Unit(benchmark::kMillisecond);

// Filling, removing and destroying the holder are all timed; 90,000 rows are left at the end of a
// pass.
void DataHolderAddRemove(benchmark::State& state) {
    for (auto _ : state) {
        DataHolderCls h;
        for (Long i = 0; i < 100000; ++i) h.Add("01.02.03", "Text", "P", 1);
        for (Long i = 0; i < 10000; ++i) h.RemoveAt(1);
        benchmark::DoNotOptimize(h.UpperBound());
    }
}
BENCHMARK(DataHolderAddRemove)->Unit(benchmark::kMillisecond);

void PlainVectorAddRemove(benchmark::State& state) {
    // Three strings, a number and six values stand in for a row, so that moving one costs more
    // than moving a plain number.
    struct Row {
        std::string satzart, pos, text;
        int16_t stufe;
        std::vector<Variant> values;
    };
    for (auto _ : state) {
        std::vector<Row> v;
        for (Long i = 0; i < 100000; ++i) v.push_back({"P", "01.02.03", "Text", 1, std::vector<Variant>(6)});
        // Each `erase` at the front moves all later rows up by one: 99,999 rows the first time,
        // 90,000 the last, about 950 million moves in a pass.
        for (Long i = 0; i < 10000; ++i) v.erase(v.begin());
        benchmark::DoNotOptimize(v.size());
    }
}
BENCHMARK(PlainVectorAddRemove)->Unit(benchmark::kMillisecond);

constexpr int kDrawings = 1000;
constexpr std::size_t kDrawingSize = 100 * 1024;

// A store of 1,000 drawings of 100 KB, written once.
const std::string& drawingStore() {
    // Built on the first call and kept for the process, so the benchmarks that ask for the store
    // share one file. They call this before their timed loops, which keeps the building out of the
    // figures.
    static const std::string path = [] {
        std::string p = bench::folder().at("zeichnungen.stg");
        stg::Element root;
        root.storage = true;
        for (int i = 0; i < kDrawings; ++i) {
            stg::Element sub;
            sub.storage = true;
            // The name comes from the same three parts that the put and get benchmarks pass;
            // change them here and there together, or those calls ask for other drawings.
            sub.name = DrawingStorageCls::BuildElementName("7", "K" + std::to_string(i), "1");
            stg::Element data;
            data.name = "DATA";
            // The fill byte wraps at 256, so drawing 256 has the same content as drawing 0.
            data.data.assign(kDrawingSize, uint8_t(i));
            sub.children.push_back(std::move(data));
            root.children.push_back(std::move(sub));
        }
        // The whole store is encoded in memory before it is written, a little over 100 million
        // bytes.
        stg::Bytes bytes;
        if (stg::encodeCompound(root, bytes) != 0) std::abort();
        // The unnamed stream closes at the end of this statement, so the file is written out
        // before its path is handed on.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }();
    return path;
}

void DrawingStorePut(benchmark::State& state) {
    Apartment::reset();
    DrawingStorageCls store;
    if (store.OpenFile(drawingStore()) != 1) std::abort();
    stg::Bytes drawing(kDrawingSize, 0x5A);
    // Counts on across passes and wraps at 1,000; three passes put K0, K1 and K2. Opening and
    // closing the store lie outside the loop.
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store.PutDrawing("7", "K" + std::to_string(i++ % kDrawings), "1", drawing));
    store.CloseFile();
}
BENCHMARK(DrawingStorePut)->Iterations(3)->Unit(benchmark::kMillisecond);

void PlainSyncedCopy(benchmark::State& state) {
    const std::string& from = drawingStore();
    // The copy lies beside the store, so both are on the same file system.
    const std::string to = from + ".kopie";
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        int in = ::open(from.c_str(), O_RDONLY);
        int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ssize_t n;
        // Copies in pieces of at most 1 MiB, about a hundred for this store. A short write aborts,
        // since a partial copy would make the bound too low. The `fsync` after the loop is inside
        // the measured time.
        while ((n = ::read(in, buffer.data(), buffer.size())) > 0)
            if (::write(out, buffer.data(), std::size_t(n)) != n) std::abort();
        ::fsync(out);
        ::close(in);
        ::close(out);
    }
    ::unlink(to.c_str());
}
BENCHMARK(PlainSyncedCopy)->Iterations(3)->Unit(benchmark::kMillisecond);

void DrawingStoreGet(benchmark::State& state) {
    Apartment::reset();
    DrawingStorageCls store;
    if (store.OpenFile(drawingStore()) != 1) std::abort();
    stg::Bytes drawing;
    // Each pass asks for the next drawing, so 1,000 different ones are read before K0 comes round
    // again.
    int i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store.GetDrawing("7", "K" + std::to_string(i++ % kDrawings), "1", drawing));
    store.CloseFile();
}
BENCHMARK(DrawingStoreGet)->Unit(benchmark::kMicrosecond);

void PlainRead100K(benchmark::State& state) {
    const std::string p = bench::folder().at("zeichnung.bin");
    // The unnamed stream is closed at the end of the statement, so the first `open` below finds
    // all 100 KB in the file.
    std::ofstream(p, std::ios::binary) << std::string(kDrawingSize, 'x');
    std::vector<char> buffer(kDrawingSize);
    for (auto _ : state) {
        // Opening and closing are timed with the read, whereas `DrawingStoreGet` keeps its store
        // open across the passes.
        int fd = ::open(p.c_str(), O_RDONLY);
        benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
        ::close(fd);
    }
}
BENCHMARK(PlainRead100K)->Unit(benchmark::kMicrosecond);

}  // namespace
