#pragma once
// A fresh apartment whose server file lies in a temporary folder, so that the
// error log and the server-wide event log are written there.

#include "platform/system/system_info_twin.h"
#include "tests/support/test_support.h"

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bau::test {

class ServerFolderTest : public ApartmentTest {
protected:
    void SetUp() override {
        ApartmentTest::SetUp();
        system_ = std::make_shared<SystemInfoTwin>();
        system_->folder = server_.folder();
        setSystemInfo(system_);
    }

    std::string logPath() const { return server_.folder() + "libbauserver.LOG"; }

    static std::string slurp(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void spit(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

    // Runs `work` in `count` forked processes at once and waits (bounded) for
    // all of them; true when each exited with 0.
    template <class Work>
    static bool inProcesses(int count, Work work, std::chrono::seconds limit = std::chrono::seconds(60)) {
        std::vector<pid_t> children;
        for (int i = 0; i < count; ++i) {
            pid_t pid = ::fork();
            if (pid == 0) {
                int rc = 1;
                try {
                    rc = work(i) ? 0 : 1;
                } catch (...) {
                }
                ::_exit(rc);
            }
            if (pid > 0) children.push_back(pid);
        }
        bool allOk = static_cast<int>(children.size()) == count;
        auto deadline = std::chrono::steady_clock::now() + limit;
        for (pid_t pid : children) {
            int status = 0;
            while (::waitpid(pid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ::kill(pid, SIGKILL);
                    ::waitpid(pid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            allOk = allOk && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        return allOk;
    }

    TempDir server_;
    std::shared_ptr<SystemInfoTwin> system_;
};

}  // namespace bau::test
