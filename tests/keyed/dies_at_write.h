#pragma once
// The file layer of a process that dies at its n-th write (counted from 1
// over every file it writes): before the write, with the pages of its first
// half written (as a kill in the middle of a large write leaves it), or
// just after it. For forked children only: the death is an _exit(9).
// `Counted::everyChange` counts a cut and a claim of space as writes too
// (each step of a save).

#include "platform/fs/forwarding.h"

#include <memory>
#include <string>
#include <string_view>

#include <unistd.h>

namespace bau::test {

class DiesAtWrite final : public ForwardingFileSystem {
public:
    enum class When { before, half, after };
    enum class Counted { writes, everyChange };

    DiesAtWrite(std::shared_ptr<FileSystem> target, int n, When when, Counted counted = Counted::writes)
        : ForwardingFileSystem(std::move(target)), left_(n), when_(when), counted_(counted) {}
    DiesAtWrite(std::shared_ptr<FileSystem> target, int n, bool half)
        : DiesAtWrite(std::move(target), n, half ? When::half : When::before) {}

    Status open(const std::string& path, const OpenMode& mode, std::unique_ptr<File>& file) override {
        Status s = ForwardingFileSystem::open(path, mode, file);
        if (s.ok()) file = std::make_unique<Dying>(std::move(file), *this);
        return s;
    }

private:
    class Dying final : public ForwardingFile {
    public:
        Dying(std::unique_ptr<File> target, DiesAtWrite& owner) : ForwardingFile(std::move(target)), owner_(owner) {}
        Status writeAt(int64_t offset, std::string_view data) override {
            if (--owner_.left_ == 0) {
                if (owner_.when_ == When::after) {
                    (void)ForwardingFile::writeAt(offset, data);
                    ::_exit(9);
                }
                // The system copies a write into the file page by page.
                const int64_t cut = (offset + int64_t(data.size()) / 2) / 4096 * 4096 - offset;
                if (owner_.when_ == When::half && cut > 0)
                    (void)target().writeAt(offset, data.substr(0, std::size_t(cut)));
                ::_exit(9);
            }
            return ForwardingFile::writeAt(offset, data);
        }
        Status truncate(int64_t bytes) override { return change([&] { return ForwardingFile::truncate(bytes); }); }
        Status claimSpace(int64_t length) override {
            return change([&] { return ForwardingFile::claimSpace(length); });
        }

    private:
        template <typename Change>
        Status change(const Change& made) {
            if (owner_.counted_ != Counted::everyChange || --owner_.left_ != 0) return made();
            if (owner_.when_ == When::after) (void)made();
            ::_exit(9);
        }
        DiesAtWrite& owner_;
    };

    int left_;
    When when_;
    Counted counted_;
};

}  // namespace bau::test
