// The file-backed storage tool: storages and streams are paths of names
// into the tree of one held StoreFile; each change is made in the tree,
// written as the file's new contents, and taken back in the tree when the
// write fails, so the tree always shows what the file holds.

#include "platform/storage/store_file.h"

#include "platform/codepage/codepage.h"

#include <algorithm>
#include <utility>

namespace bau::stg {

namespace {

constexpr int32_t kKnownModeBits = 0x3 | 0x70 | STGM_CREATE | 0x10000;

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

// A handle's way to its element: the path, and the element found for it
// while the tree has not changed since.
class Place {
public:
    Place(std::shared_ptr<StoreFile> file, Path path) : file_(std::move(file)), path_(std::move(path)) {}
    Element* get() {
        if (!cached_ || generation_ != file_->generation()) {
            cached_ = walkFrom(file_->root(), path_);
            generation_ = file_->generation();
        }
        return cached_;
    }
    StoreFile& file() const { return *file_; }
    const std::shared_ptr<StoreFile>& shared() const { return file_; }
    const Path& path() const { return path_; }

private:
    std::shared_ptr<StoreFile> file_;
    Path path_;
    Element* cached_ = nullptr;
    uint64_t generation_ = 0;
};

class FileStream : public Stream {
public:
    FileStream(std::shared_ptr<StoreFile> file, Path path, bool writable)
        : place_(std::move(file), std::move(path)), writable_(writable) {}

    int32_t Put(int64_t offset, const Bytes& data) override {
        if (!writable_) return kAccessDenied;
        Element* e = place_.get();
        if (!e) return kReverted;
        if (offset < 0) return kInvalidParameter;
        Bytes next(e->data.begin(), e->data.begin() + std::min<int64_t>(offset, int64_t(e->data.size())));
        next.resize(std::size_t(offset));
        next.insert(next.end(), data.begin(), data.end());
        std::swap(e->data, next);
        int32_t result = place_.file().rewrite();
        if (result != 0) std::swap(e->data, next);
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

class FileStorage : public Storage {
public:
    FileStorage(std::shared_ptr<StoreFile> file, Path path, bool writable)
        : place_(std::move(file), std::move(path)), file_(place_.shared()), path_(place_.path()),
          writable_(writable) {}

    int32_t Commit(int32_t) override { return self() ? 0 : kReverted; }

    int32_t CreateStorage(const std::string& name, int32_t mode, std::shared_ptr<Storage>& out) override {
        return create(name, mode, true, [&](Path p) { out = std::make_shared<FileStorage>(file_, p, true); });
    }

    int32_t CreateStream(const std::string& name, int32_t mode, std::shared_ptr<Stream>& out) override {
        return create(name, mode, false, [&](Path p) { out = std::make_shared<FileStream>(file_, p, true); });
    }

    int32_t OpenStorage(const std::string& name, int32_t mode, std::shared_ptr<Storage>& out) override {
        Path p;
        if (int32_t e = open(name, mode, true, p)) return e;
        out = std::make_shared<FileStorage>(file_, std::move(p), writes(mode));
        return 0;
    }

    int32_t OpenStream(const std::string& name, int32_t mode, std::shared_ptr<Stream>& out) override {
        Path p;
        if (int32_t e = open(name, mode, false, p)) return e;
        out = std::make_shared<FileStream>(file_, std::move(p), writes(mode));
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
        int32_t result = file_->rewrite();
        if (result != 0) dir->children.insert(dir->children.begin() + std::ptrdiff_t(place), std::move(gone));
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
        int32_t result = file_->rewrite();
        if (result != 0) it->name = std::move(before);
        return result;
    }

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

    template <class Made>
    int32_t create(const std::string& name, int32_t mode, bool storage, Made made) {
        if (int32_t e = checkMode(mode)) return e;
        if (int32_t e = checkElementName(name)) return e;
        Element* dir = self();
        if (!dir) return kReverted;
        if (!writable_ || !writes(mode)) return kAccessDenied;
        auto it = findChild(*dir, name);
        if (it != dir->children.end() && !(mode & STGM_CREATE)) return kFileAlreadyExists;
        file_->touch();
        Element fresh;
        fresh.name = name;
        fresh.storage = storage;
        std::size_t place = dir->children.size();
        bool replacing = it != dir->children.end();
        if (replacing) {
            place = std::size_t(it - dir->children.begin());
            std::swap(*it, fresh);
        } else {
            dir->children.push_back(std::move(fresh));
        }
        int32_t result = file_->rewrite();
        if (result != 0) {
            if (replacing)
                std::swap(dir->children[place], fresh);
            else
                dir->children.pop_back();
            return result;
        }
        Path p = path_;
        p.push_back(name);
        made(std::move(p));
        return 0;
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
};

class GsfStorageTool : public StorageTool {
public:
    int32_t OpenStorageFile(const std::string& fileName, int32_t mode, std::shared_ptr<Storage>& out) override {
        if (int32_t e = checkMode(mode)) return e;
        auto file = std::make_shared<StoreFile>();
        if (int32_t e = file->open(storageOsPath(fileName), writes(mode))) return e;
        out = std::make_shared<FileStorage>(file, Path{}, writes(mode));
        return 0;
    }

    int32_t CreateStorageFile(const std::string& fileName, int32_t mode, std::shared_ptr<Storage>& out) override {
        if (int32_t e = checkMode(mode)) return e;
        if (!writes(mode)) return kInvalidFlag;
        auto file = std::make_shared<StoreFile>();
        if (int32_t e = file->create(storageOsPath(fileName), (mode & STGM_CREATE) != 0)) return e;
        out = std::make_shared<FileStorage>(file, Path{}, true);
        return 0;
    }
};

}  // namespace

std::shared_ptr<StorageTool> newGsfStorageTool() { return std::make_shared<GsfStorageTool>(); }

}  // namespace bau::stg
