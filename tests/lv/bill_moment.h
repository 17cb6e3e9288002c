#pragma once
// A file layer that lets another user act at a chosen moment of this user's
// work on the bill (".PLV"): before the n-th call of a kind, counted over
// every open of the bill from the moment it is armed.

#include "platform/fs/forwarding.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace bau::test {

class BillMoment final : public ForwardingFileSystem {
public:
    enum class Call {
        length,  // the file's length asked for
        access,  // a read or a lock
    };
    using Step = std::function<void()>;

    explicit BillMoment(std::shared_ptr<FileSystem> target)
        : ForwardingFileSystem(std::move(target)), plan_(std::make_shared<Plan>()) {}

    // `step` runs once, before the n-th call of `kind` from now on.
    void arm(Call kind, int n, Step step) { *plan_ = Plan{kind, n, std::move(step), false}; }
    void disarm() { plan_->step = nullptr; }
    bool fired() const { return plan_->fired; }

    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        Status s = ForwardingFileSystem::open(path, mode, file);
        if (s.ok() && path.ends_with(".PLV")) file = std::make_unique<Hooked>(std::move(file), plan_);
        return s;
    }

private:
    struct Plan {
        Call kind = Call::length;
        int left = 0;
        Step step;
        bool fired = false;
        void count(Call call) {
            if (!step || call != kind || --left > 0) return;
            fired = true;
            std::exchange(step, nullptr)();
        }
    };

    class Hooked final : public ForwardingFile {
    public:
        Hooked(std::unique_ptr<File> target, std::shared_ptr<Plan> plan)
            : ForwardingFile(std::move(target)), plan_(std::move(plan)) {}
        Status size(int64_t& bytes) override {
            plan_->count(Call::length);
            return ForwardingFile::size(bytes);
        }
        Status readAt(int64_t offset, std::span<char> buf, std::size_t& got) override {
            plan_->count(Call::access);
            return ForwardingFile::readAt(offset, buf, got);
        }
        Status lock(int64_t offset, int64_t length, LockKind kind, std::chrono::milliseconds wait) override {
            plan_->count(Call::access);
            return ForwardingFile::lock(offset, length, kind, wait);
        }
        Status tryLock(int64_t offset, int64_t length, LockKind kind, bool& acquired) override {
            plan_->count(Call::access);
            return ForwardingFile::tryLock(offset, length, kind, acquired);
        }

    private:
        std::shared_ptr<Plan> plan_;
    };

    std::shared_ptr<Plan> plan_;
};

}  // namespace bau::test
