#include "platform/storage/compound_codec.h"

#include "platform/codepage/codepage.h"

#include <gsf/gsf.h>

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <fcntl.h>
#include <unistd.h>

namespace bau::stg {

namespace {

void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { gsf_init(); });
}

// Holds one reference of a GObject and drops it with the scope.
template <class T>
class Ref {
public:
    explicit Ref(T* p) : p_(p) {}
    ~Ref() {
        if (p_) g_object_unref(p_);
    }
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    T* get() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_;
};

struct Reader {
    std::size_t fileSize;
    std::size_t elements = 0;
    std::size_t bytes = 0;

    bool readStream(GsfInput* input, Bytes& data) {
        gsf_off_t size = gsf_input_size(input);
        // Stored bytes cannot exceed the file: a larger size is a lie.
        if (size < 0 || std::size_t(size) > fileSize || bytes + std::size_t(size) > fileSize * 2 + 4096)
            return false;
        bytes += std::size_t(size);
        data.resize(std::size_t(size));
        if (size == 0) return true;
        return gsf_input_read(input, std::size_t(size), data.data()) != nullptr;
    }

    bool readStorage(GsfInfile* dir, Element& into, int depth) {
        if (depth > kMaxDepth) return false;
        int n = gsf_infile_num_children(dir);
        for (int i = 0; i < n; ++i) {
            if (++elements > kMaxElements) return false;
            const char* name = gsf_infile_name_by_index(dir, i);
            Ref<GsfInput> child(gsf_infile_child_by_index(dir, i));
            if (!child || !name) return false;
            Element e;
            e.name = utf8ToCp1252(name);
            bool isDir = GSF_IS_INFILE(child.get()) && gsf_infile_num_children(GSF_INFILE(child.get())) >= 0;
            e.storage = isDir;
            if (isDir ? !readStorage(GSF_INFILE(child.get()), e, depth + 1) : !readStream(child.get(), e.data))
                return false;
            into.children.push_back(std::move(e));
        }
        return true;
    }
};

bool writeChildren(GsfOutfile* dir, const Element& from) {
    for (const Element& e : from.children) {
        std::string name = cp1252ToUtf8(e.name);
        Ref<GsfOutput> child(gsf_outfile_new_child(dir, name.c_str(), e.storage));
        if (!child) return false;
        bool ok = e.storage ? writeChildren(GSF_OUTFILE(child.get()), e)
                            : e.data.empty() || gsf_output_write(child.get(), e.data.size(), e.data.data());
        ok = gsf_output_close(child.get()) && ok;
        if (!ok) return false;
    }
    return true;
}

}  // namespace

int32_t decodeCompound(const Bytes& file, Element& root) {
    initialiseOnce();
    root = Element{};
    root.storage = true;
    if (file.empty()) return kInvalidHeader;
    Ref<GsfInput> input(gsf_input_memory_new(file.data(), gsf_off_t(file.size()), FALSE));
    if (!input) return kInsufficientMemory;
    GError* error = nullptr;
    Ref<GsfInfile> ole(gsf_infile_msole_new(input.get(), &error));
    if (error) g_error_free(error);
    if (!ole) return kInvalidHeader;
    Reader reader{file.size()};
    if (!reader.readStorage(ole.get(), root, 1)) {
        root.children.clear();
        return kInvalidHeader;
    }
    return 0;
}

int32_t writeCompound(const Element& root, int fd) {
    initialiseOnce();
    // The stream gets a descriptor of its own, which it closes; not passed
    // on to a program another thread starts meanwhile.
    int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) return storageErrorOf(errno);
    FILE* stream = ::fdopen(own, "w+b");
    if (!stream) {
        int32_t e = storageErrorOf(errno);
        ::close(own);
        return e;
    }
    Ref<GsfOutput> sink(gsf_output_stdio_new_FILE("store", stream, FALSE));
    if (!sink) {
        ::fclose(stream);
        return kInsufficientMemory;
    }
    bool ok;
    errno = 0;
    {
        Ref<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
        if (!ole) return kInsufficientMemory;
        ok = writeChildren(ole.get(), root);
        ok = gsf_output_close(GSF_OUTPUT(ole.get())) && ok;
    }
    // A failed write of the system leaves its reason (a full disk ...) in errno.
    const int failure = errno;
    // The outfile closes its sink with itself; a sink still open is closed here.
    if (!gsf_output_is_closed(sink.get())) ok = gsf_output_close(sink.get()) && ok;
    if (ok) return 0;
    return failure != 0 ? storageErrorOf(failure) : kWriteFault;
}

int32_t encodeCompound(const Element& root, Bytes& file) {
    initialiseOnce();
    Ref<GsfOutput> sink(gsf_output_memory_new());
    if (!sink) return kInsufficientMemory;
    bool ok;
    {
        Ref<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
        if (!ole) return kInsufficientMemory;
        ok = writeChildren(ole.get(), root);
        ok = gsf_output_close(GSF_OUTPUT(ole.get())) && ok;
    }
    if (!ok) return kWriteFault;
    const guint8* bytes = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()));
    gsf_off_t size = gsf_output_size(sink.get());
    file.assign(bytes, bytes + size);
    return 0;
}

}  // namespace bau::stg
