// The peer for the formula evaluator: muparser's SetExpr + Eval of each
// corpus formula, from its text like ours. Built only where muparser is
// installed.

#include "bench/formula_corpus.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <string>
#include <vector>

namespace {

void BM_MuParserSetExprEval(benchmark::State& state) {
    std::vector<std::string> texte;
    for (const auto& f : bau::bench::kFormelKorpus) texte.emplace_back(f.peer);
    mu::Parser parser;
    for (auto _ : state) {
        for (const std::string& t : texte) {
            parser.SetExpr(t);
            benchmark::DoNotOptimize(parser.Eval());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texte.size()));
}
BENCHMARK(BM_MuParserSetExprEval);

}  // namespace
