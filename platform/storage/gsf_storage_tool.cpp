// The file-backed storage tool: storages and streams are paths of names
// into the tree of one held StoreFile; each change is made in the tree,
// written as the file's new contents, and taken back in the tree when the
// write fails, so the tree always shows what the file holds. A transacted
// storage is a tree of its own, held back until its Commit puts it into
// the file's tree with one write.

#include "platform/storage/store_file.h"

#include "platform/codepage/codepage.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace bau::stg {

namespace {

constexpr int32_t kKnownModeBits = 0x3 | 0x70 | STGM_CREATE | STGM_TRANSACTED;

int32_t checkMode(int32_t mode) {
    if ((mode & ~kKnownModeBits) != 0 || (mode & 3) == 3) return kInvalidFlag;
    return 0;
}

bool writes(int32_t mode) { return (mode & 3) != 0; }

bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return x == y ||
                      upperCp1252(static_cast<unsigned char>(x)) == upperCp1252(static_cast<unsigned char>(y));
           });
}

std::vector<Element>::iterator findChild(Element& dir, const std::string& name) {
    return std::find_if(dir.children.begin(), dir.children.end(),
                        [&](const Element& e) { return sameName(e.name, name); });
}

using Path = std::vector<std::string>;

// The element at the path; nullptr when another handle destroyed it.
Element* walkFrom(Element& root, const Path& path) {
    Element* at = &root;
    for (const std::string& name : path) {
        if (!at->storage) return nullptr;
        auto it = findChild(*at, name);
        if (it == at->children.end()) return nullptr;
        at = &*it;
    }
    return at;
}

// A handle's way to its element: the path from the file's tree or from the
// held-back tree of a transacted storage (`base`), and the element found
// for it while no tree has changed since.
class Place {
public:
    Place(std::shared_ptr<StoreFile> file, Path path, std::shared_ptr<Element> base)
        : file_(std::move(file)), path_(std::move(path)), base_(std::move(base)) {}
    Element* get() {
        if (!cached_ || generation_ != file_->generation()) {
            cached_ = walkFrom(base_ ? *base_ : file_->root(), path_);
            generation_ = file_->generation();
        }
        return cached_;
    }
    // Brings a change made in the tree to the file: at once for the file's
    // own tree, at the transacted storage's Commit for a held-back one.
    [[nodiscard]] int32_t store() { return base_ ? 0 : file_->rewrite(); }
    // Whether a change whose store() failed is in the file all the same:
    // then it stays in the tree too, which shows what the file holds.
    bool undo(int32_t result) const { return result != 0 && !file_->lastChangeKept(); }
    StoreFile& file() const { return *file_; }
    const std::shared_ptr<StoreFile>& shared() const { return file_; }
    const Path& path() const { return path_; }
    const std::shared_ptr<Element>& base() const { return base_; }

private:
    std::shared_ptr<StoreFile> file_;
    Path path_;
    std::shared_ptr<Element> base_;
    Element* cached_ = nullptr;
    uint64_t generation_ = 0;
};

// Puts `fresh` into `dir`, in place of the element of its name or else at
// the end, and stores the change through `at`; taken back when that fails.
int32_t putChild(Place& at, Element& dir, Element fresh) {
    at.file().touch();
    auto it = findChild(dir, fresh.name);
    const bool replacing = it != dir.children.end();
    const std::size_t place = replacing ? std::size_t(it - dir.children.begin()) : dir.children.size();
    if (replacing)
        std::swap(*it, fresh);
    else
        dir.children.push_back(std::move(fresh));
    int32_t result = at.store();
    if (at.undo(result)) {
        if (replacing)
            std::swap(dir.children[place], fresh);
        else
            dir.children.pop_back();
    }
    return result;
}

class FileStream : public Stream {
public:
    FileStream(std::shared_ptr<StoreFile> file, Path path, bool writable, std::shared_ptr<Element> base)
        : place_(std::move(file), std::move(path), std::move(base)), writable_(writable) {}

    int32_t Put(int64_t offset, const Bytes& data) override {
        if (!writable_) return kAccessDenied;
        Element* e = place_.get();
        if (!e) return kReverted;
        if (offset < 0) return kInvalidParameter;
        Bytes next(e->data.begin(), e->data.begin() + std::min<int64_t>(offset, int64_t(e->data.size())));
        next.resize(std::size_t(offset));
        next.insert(next.end(), data.begin(), data.end());
        std::swap(e->data, next);
        int32_t result = place_.store();
        if (place_.undo(result)) std::swap(e->data, next);
        return result;
    }

    int32_t Get(int64_t offset, Bytes& data) override {
        Element* e = place_.get();
        if (!e) return kReverted;
        if (offset < 0) return kInvalidParameter;
        std::size_t from = std::min<std::size_t>(std::size_t(offset), e->data.size());
        std::size_t n = std::min(data.size(), e->data.size() - from);
        std::copy_n(e->data.begin() + std::ptrdiff_t(from), n, data.begin());
        data.resize(n);
        return 0;
    }

    int32_t GetSize(int64_t& size) override {
        Element* e = place_.get();
        if (!e) return kReverted;
        size = int64_t(e->data.size());
        return 0;
    }

private:
    Place place_;
    bool writable_;
};

// Where a transacted storage goes at its Commit: into the storage that
// made it, under its name.
struct Held {
    Place parent;
    std::string name;
};

class FileStorage : public Storage {
public:
    FileStorage(std::shared_ptr<StoreFile> file, Path path, bool writable, std::shared_ptr<Element> base,
                std::optional<Held> held = std::nullopt)
        : place_(std::move(file), std::move(path), std::move(base)), file_(place_.shared()),
          path_(place_.path()), writable_(writable), held_(std::move(held)) {}

    int32_t Commit(int32_t) override {
        if (!self()) return kReverted;
        if (!held_) return 0;
        Element* dir = held_->parent.get();
        if (!dir) return kReverted;
        // A copy goes in, so the handle stays usable for a later Commit.
        Element copy = *place_.base();
        copy.name = held_->name;
        return putChild(held_->parent, *dir, std::move(copy));
    }

    int32_t CreateStorage(const std::string& name, int32_t mode, std::shared_ptr<Storage>& out) override {
        Element* dir = nullptr;
        if (int32_t e = checkCreate(name, mode, dir)) return e;
        Element fresh;
        fresh.name = name;
        fresh.storage = true;
        if (mode & STGM_TRANSACTED) {
            // Nothing changes in this storage's tree before the Commit.
            out = std::make_shared<FileStorage>(file_, Path{}, true, std::make_shared<Element>(std::move(fresh)),
                                                Held{place_, name});
            return 0;
        }
        if (int32_t e = putChild(place_, *dir, std::move(fresh))) return e;
        out = std::make_shared<FileStorage>(file_, childPath(name), true, place_.base());
        return 0;
    }

    int32_t CreateStream(const std::string& name, int32_t mode, std::shared_ptr<Stream>& out) override {
        Element* dir = nullptr;
        if (int32_t e = checkCreate(name, mode, dir)) return e;
        Element fresh;
        fresh.name = name;
        if (int32_t e = putChild(place_, *dir, std::move(fresh))) return e;
        out = std::make_shared<FileStream>(file_, childPath(name), true, place_.base());
        return 0;
    }

    int32_t OpenStorage(const std::string& name, int32_t mode, std::shared_ptr<Storage>& out) override {
        Path p;
        if (int32_t e = open(name, mode, true, p)) return e;
        out = std::make_shared<FileStorage>(file_, std::move(p), writes(mode), place_.base());
        return 0;
    }

    int32_t OpenStream(const std::string& name, int32_t mode, std::shared_ptr<Stream>& out) override {
        Path p;
        if (int32_t e = open(name, mode, false, p)) return e;
        out = std::make_shared<FileStream>(file_, std::move(p), writes(mode), place_.base());
        return 0;
    }

    int32_t DestroyElement(const std::string& name) override {
        Element* dir = self();
        if (!dir) return kReverted;
        if (!writable_) return kAccessDenied;
        auto it = findChild(*dir, name);
        if (it == dir->children.end()) return kFileNotFound;
        std::size_t place = std::size_t(it - dir->children.begin());
        file_->touch();
        Element gone = std::move(*it);
        dir->children.erase(it);
        int32_t result = place_.store();
        if (place_.undo(result)) dir->children.insert(dir->children.begin() + std::ptrdiff_t(place), std::move(gone));
        return result;
    }

    int32_t RenameElement(const std::string& oldName, const std::string& newName) override {
        Element* dir = self();
        if (!dir) return kReverted;
        if (!writable_) return kAccessDenied;
        if (int32_t e = checkElementName(newName)) return e;
        auto it = findChild(*dir, oldName);
        if (it == dir->children.end()) return kFileNotFound;
        auto clash = findChild(*dir, newName);
        if (clash != dir->children.end() && clash != it) return kFileAlreadyExists;
        file_->touch();
        std::string before = std::exchange(it->name, newName);
        int32_t result = place_.store();
        if (place_.undo(result)) it->name = std::move(before);
        return result;
    }

    bool LastChangeKept() override { return file_->lastChangeKept(); }

    int32_t ElementNames(std::vector<std::string>& names, std::vector<bool>& isStorage) override {
        Element* dir = self();
        if (!dir) return kReverted;
        names.clear();
        isStorage.clear();
        for (const Element& e : dir->children) {
            names.push_back(e.name);
            isStorage.push_back(e.storage);
        }
        return 0;
    }

private:
    Element* self() { return place_.get(); }

    // The checks of a new element in this storage; `dir` is this storage's
    // element when they pass.
    int32_t checkCreate(const std::string& name, int32_t mode, Element*& dir) {
        if (int32_t e = checkMode(mode)) return e;
        if (int32_t e = checkElementName(name)) return e;
        dir = self();
        if (!dir) return kReverted;
        if (!writable_ || !writes(mode)) return kAccessDenied;
        if (findChild(*dir, name) != dir->children.end() && !(mode & STGM_CREATE)) return kFileAlreadyExists;
        return 0;
    }

    Path childPath(const std::string& name) const {
        Path p = path_;
        p.push_back(name);
        return p;
    }

    int32_t open(const std::string& name, int32_t mode, bool storage, Path& p) {
        if (int32_t e = checkMode(mode)) return e;
        if (int32_t e = checkElementName(name)) return e;
        Element* dir = self();
        if (!dir) return kReverted;
        if (writes(mode) && !writable_) return kAccessDenied;
        auto it = findChild(*dir, name);
        if (it == dir->children.end() || it->storage != storage) return kFileNotFound;
        p = path_;
        p.push_back(it->name);
        return 0;
    }

    Place place_;
    const std::shared_ptr<StoreFile>& file_;
    const Path& path_;
    bool writable_;
    std::optional<Held> held_;
};

class GsfStorageTool : public StorageTool {
public:
    int32_t OpenStorageFile(const std::string& fileName, int32_t mode, std::shared_ptr<Storage>& out) override {
        if (int32_t e = checkMode(mode)) return e;
        auto file = std::make_shared<StoreFile>();
        if (int32_t e = file->open(fileName, writes(mode))) return e;
        out = std::make_shared<FileStorage>(file, Path{}, writes(mode), nullptr);
        return 0;
    }

    int32_t CreateStorageFile(const std::string& fileName, int32_t mode, std::shared_ptr<Storage>& out) override {
        if (int32_t e = checkMode(mode)) return e;
        if (!writes(mode)) return kInvalidFlag;
        auto file = std::make_shared<StoreFile>();
        if (int32_t e = file->create(fileName, (mode & STGM_CREATE) != 0)) return e;
        out = std::make_shared<FileStorage>(file, Path{}, true, nullptr);
        return 0;
    }
};

}  // namespace

std::shared_ptr<StorageTool> newGsfStorageTool() { return std::make_shared<GsfStorageTool>(); }

}  // namespace bau::stg
