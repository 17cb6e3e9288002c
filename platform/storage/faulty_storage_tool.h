#pragma once
// The test twin of the storage tool: forwards every call of the tool and of
// the storages and streams it hands out, and fails the n-th call (1-based,
// counted over all of them) with a chosen storage error without reaching
// the target.

#include "platform/storage/compound_file.h"

#include <memory>

namespace bau::stg {

struct FaultPlan {
    int64_t calls = 0;   // calls made so far
    int64_t failAt = 0;  // 0: none fails
    int32_t error = kWriteFault;
    bool hit = false;    // whether the failing call came

    // Counts a call; its error when it is the one to fail.
    int32_t next() {
        ++calls;
        if (failAt != 0 && calls == failAt) {
            hit = true;
            return error;
        }
        return 0;
    }
};

class FaultyStorageTool : public StorageTool {
public:
    explicit FaultyStorageTool(std::shared_ptr<StorageTool> target);

    // From now on the n-th call fails with `error`.
    void failCall(int64_t n, int32_t error);
    const FaultPlan& plan() const { return *plan_; }

    int32_t OpenStorageFile(const std::string& fileName, int32_t mode, std::shared_ptr<Storage>& out) override;
    int32_t CreateStorageFile(const std::string& fileName, int32_t mode, std::shared_ptr<Storage>& out) override;

private:
    std::shared_ptr<StorageTool> target_;
    std::shared_ptr<FaultPlan> plan_ = std::make_shared<FaultPlan>();
};

}  // namespace bau::stg
