/*
 * Wraps a storage tool and everything obtained through it, so that one chosen call can be made to
 * fail. A storage or stream the target hands out is wrapped before the caller gets it, and each
 * wrapper holds the tool's one FaultPlan, so a single count runs across all handles. After
 * failCall(3, e), OpenStorageFile is call 1, OpenStream on its storage call 2, and a Put on that
 * stream call 3, which returns e; call 4 goes through again.
 */
#include "platform/storage/faulty_storage_tool.h"

namespace bau::stg {

namespace {

class FaultyStream : public Stream {
public:
    FaultyStream(std::shared_ptr<Stream> t, std::shared_ptr<FaultPlan> p) : t_(std::move(t)), p_(std::move(p)) {}
    int32_t Put(int64_t offset, const Bytes& data) override {
        // The plan is asked first, so a failing Put leaves the target's data as it was; 0 means
        // the call goes on.
        if (int32_t e = p_->next()) return e;
        return t_->Put(offset, data);
    }
    int32_t Get(int64_t offset, Bytes& data) override {
        if (int32_t e = p_->next()) return e;
        return t_->Get(offset, data);
    }
    int32_t GetSize(int64_t& size) override {
        if (int32_t e = p_->next()) return e;
        return t_->GetSize(size);
    }

private:
    std::shared_ptr<Stream> t_;
    std::shared_ptr<FaultPlan> p_;
};

class FaultyStorage : public Storage {
public:
    FaultyStorage(std::shared_ptr<Storage> t, std::shared_ptr<FaultPlan> p) : t_(std::move(t)), p_(std::move(p)) {}

    int32_t Commit(int32_t flags) override {
        if (int32_t e = p_->next()) return e;
        return t_->Commit(flags);
    }
    int32_t CreateStorage(const std::string& name, int32_t mode, std::shared_ptr<Storage>& out) override {
        return wrapped(out, [&](std::shared_ptr<Storage>& o) { return t_->CreateStorage(name, mode, o); });
    }
    int32_t CreateStream(const std::string& name, int32_t mode, std::shared_ptr<Stream>& out) override {
        return wrapped(out, [&](std::shared_ptr<Stream>& o) { return t_->CreateStream(name, mode, o); });
    }
    int32_t OpenStorage(const std::string& name, int32_t mode, std::shared_ptr<Storage>& out) override {
        return wrapped(out, [&](std::shared_ptr<Storage>& o) { return t_->OpenStorage(name, mode, o); });
    }
    int32_t OpenStream(const std::string& name, int32_t mode, std::shared_ptr<Stream>& out) override {
        return wrapped(out, [&](std::shared_ptr<Stream>& o) { return t_->OpenStream(name, mode, o); });
    }
    int32_t DestroyElement(const std::string& name) override {
        if (int32_t e = p_->next()) return e;
        return t_->DestroyElement(name);
    }
    int32_t RenameElement(const std::string& oldName, const std::string& newName) override {
        if (int32_t e = p_->next()) return e;
        return t_->RenameElement(oldName, newName);
    }
    // Not counted, so asking this after a change does not shift which later call fails.
    bool LastChangeKept() override { return t_->LastChangeKept(); }
    int32_t ElementNames(std::vector<std::string>& names, std::vector<bool>& isStorage) override {
        if (int32_t e = p_->next()) return e;
        return t_->ElementNames(names, isStorage);
    }

private:
    // Counts the call, then lets `call` fill a local pointer, so `out` keeps its old value on
    // either kind of failure. The child gets the same plan, which keeps its own calls in the
    // count.
    template <class T, class Call>
    int32_t wrapped(std::shared_ptr<T>& out, Call call) {
        if (int32_t e = p_->next()) return e;
        std::shared_ptr<T> inner;
        int32_t result = call(inner);
        if (result == 0) {
            // Decided at compile time, since each branch compiles only for its own T.
            if constexpr (std::is_same_v<T, Storage>)
                out = std::make_shared<FaultyStorage>(inner, p_);
            else
                out = std::make_shared<FaultyStream>(inner, p_);
        }
        return result;
    }

    std::shared_ptr<Storage> t_;
    std::shared_ptr<FaultPlan> p_;
};

}  // namespace

FaultyStorageTool::FaultyStorageTool(std::shared_ptr<StorageTool> target) : target_(std::move(target)) {}

void FaultyStorageTool::failCall(int64_t n, int32_t error) {
    // The plan is changed in place, not replaced, because handles already given out point to it; n
    // = 1 is therefore the next counted call on any of them.
    plan_->calls = 0;
    plan_->failAt = n;
    plan_->error = error;
    plan_->hit = false;
}

int32_t FaultyStorageTool::OpenStorageFile(const std::string& fileName, int32_t mode,
                                           std::shared_ptr<Storage>& out) {
    if (int32_t e = plan_->next()) return e;
    std::shared_ptr<Storage> inner;
    int32_t result = target_->OpenStorageFile(fileName, mode, inner);
    // Wrapped only on success; otherwise the target's error is returned and `out` stays untouched.
    if (result == 0) out = std::make_shared<FaultyStorage>(inner, plan_);
    return result;
}

int32_t FaultyStorageTool::CreateStorageFile(const std::string& fileName, int32_t mode,
                                             std::shared_ptr<Storage>& out) {
    // A failure here comes before the target is asked, so no file is created or replaced.
    if (int32_t e = plan_->next()) return e;
    std::shared_ptr<Storage> inner;
    int32_t result = target_->CreateStorageFile(fileName, mode, inner);
    if (result == 0) out = std::make_shared<FaultyStorage>(inner, plan_);
    return result;
}

}  // namespace bau::stg
