// An address import killed at random moments: as the next opener sees the
// master, every new address is there whole (as an import that ran to its
// end wrote it) or not at all, every address that was there is unchanged,
// and no code is there twice.
//
// Rounds: BAUSERVER_KILL_ROUNDS (default 30) for longer runs by hand; the
// figures are printed.

#include "core/apartment.h"
#include "records/shift_journal.h"
#include "tests/exchange/address_xml_fixture.h"
#include "tests/support/forked.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bau::test {
namespace {

constexpr std::size_t kLength = 896;
constexpr std::size_t kFirst = 3;

class KilledImport : public AddressXmlTest {
protected:
    // Code -> record of the master's data records, in their order.
    std::vector<std::pair<std::string, std::string>> addressRecords() const {
        const std::string m = master();
        std::vector<std::pair<std::string, std::string>> out;
        int32_t last = 0;
        for (int i = 3; i >= 0; --i) last = (last << 8) | static_cast<unsigned char>(m[std::size_t(i)]);
        for (std::size_t r = kFirst; r <= std::size_t(last); ++r) {
            std::string rec = m.substr(std::min(m.size(), (r - 1) * kLength), kLength);
            rec.resize(kLength, '\0');
            std::string code = rec.substr(0, 10);
            code.erase(code.find_last_not_of(' ') + 1);
            out.emplace_back(code, rec);
        }
        return out;
    }

    void copyFolder(const std::filesystem::path& from, const std::filesystem::path& to) const {
        for (const auto& e : std::filesystem::directory_iterator(to)) std::filesystem::remove_all(e.path());
        for (const auto& e : std::filesystem::directory_iterator(from))
            std::filesystem::copy(e.path(), to / e.path().filename());
    }

    // Records that are neither an address as it was before nor a new one
    // as the whole import wrote it.
    int broken(const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& whole) const {
        int n = 0;
        for (const auto& [code, rec] : addressRecords()) {
            auto b = before.find(code), w = whole.find(code);
            n += (b != before.end() && rec == b->second) || (w != whole.end() && rec == w->second) ? 0 : 1;
        }
        return n;
    }

    void expectEachCodeOnce(int round) const {
        std::string previous;
        for (const auto& [code, rec] : addressRecords()) {
            EXPECT_GT(code, previous) << "round " << round;
            previous = code;
        }
    }
};

TEST_F(KilledImport, ANewAddressIsWholeOrAbsent) {
    // The master holds addresses after every imported code, so that each
    // new address moves them.
    std::vector<std::string> existing;
    for (int i = 0; i < 400; ++i) existing.push_back("Z" + std::to_string(1000 + i));
    addresses(existing);
    std::string xml;
    for (int i = 0; i < 60; ++i)
        xml += "<Adresse><Adressdaten><MATCH>A" + std::to_string(100 + i) + "</MATCH><Nam1>Firma " +
               std::to_string(i) + "</Nam1><Nam2>Bau</Nam2><PLZ>1010</PLZ><Ort>Wien</Ort></Adressdaten></Adresse>";
    const std::string file = exchangeFile(xml);
    TempDir initial;
    copyFolder(adr_.path(), initial.path());
    std::map<std::string, std::string> before;
    for (const auto& [code, rec] : addressRecords()) before[code] = rec;

    // The import run to its end, in a process of its own as the killed
    // ones run: what each new address holds. The kills are timed by the
    // fastest of a few runs (the first meets cold caches).
    auto took = std::chrono::microseconds::max();
    for (int run = 0; run < 3; ++run) {
        copyFolder(initial.path(), adr_.path());
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(runForked([&] {
                      auto e = engine();
                      import(*e, file);
                      e->CloseADR();
                      return 0;
                  }),
                  0);
        took = std::min(took, std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - start));
    }
    std::map<std::string, std::string> whole;
    for (const auto& [code, rec] : addressRecords())
        if (!before.count(code)) whole[code] = rec;
    ASSERT_EQ(whole.size(), 60u);

    const char* env = std::getenv("BAUSERVER_KILL_ROUNDS");
    const int rounds = env != nullptr ? std::max(1, std::atoi(env)) : 30;
    std::mt19937 random(11);
    int brokenBefore = 0, brokenAfter = 0, killed = 0;
    for (int round = 0; round < rounds; ++round) {
        copyFolder(initial.path(), adr_.path());
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(started[0]);
            const char go = 1;
            if (::write(started[1], &go, 1) != 1) ::_exit(5);
            try {
                auto e = engine();
                import(*e, file);
            } catch (...) {
                ::_exit(4);
            }
            ::_exit(0);
        }
        ::close(started[1]);
        pollfd wait{started[0], POLLIN, 0};
        ASSERT_EQ(::poll(&wait, 1, 60000), 1);
        ::close(started[0]);
        // Within the import's own time (its process's start and end not
        // counted), so that most kills meet it.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % std::max<int64_t>(1, took.count() * 2 / 3)));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        killed += WIFSIGNALED(status) ? 1 : 0;
        brokenBefore += broken(before, whole);

        // The next opener puts right a shift the kill cut off.
        auto e = engine();
        e->CloseADR();
        const int left = broken(before, whole);
        brokenAfter += left;
        EXPECT_EQ(left, 0) << "round " << round;
        expectEachCodeOnce(round);
        EXPECT_FALSE(headerNotesShift(master())) << "round " << round;
    }
    // The next whole import keeps each code once.
    ASSERT_EQ(runForked([&] {
                  auto e = engine();
                  import(*e, file);
                  e->CloseADR();
                  return 0;
              }),
              0);
    expectEachCodeOnce(rounds);
    EXPECT_EQ(addressRecords().size(), 460u);
    std::printf("[ figures  ] import: %d rounds, %d killed, addresses neither whole nor absent %d before the next "
                "open, %d after\n",
                rounds, killed, brokenBefore, brokenAfter);
    EXPECT_GE(killed, rounds / 3);
}

}  // namespace
}  // namespace bau::test
