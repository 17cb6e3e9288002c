#include "core/apartment.h"
#include "platform/storage/compound_file.h"
#include "platform/storage/compound_codec.h"
#include "platform/fs/temporary_names.h"
#include "platform/storage/faulty_storage_tool.h"

#include "tests/support/forked.h"
#include "tests/support/test_support.h"

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <fstream>
#include <iterator>

namespace bau::stg {
namespace {

constexpr int32_t kRW = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
constexpr int32_t kNew = STGM_CREATE | kRW;

Bytes fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class CompoundFileTest : public test::ApartmentTest {
protected:
    std::string path(const char* name) const { return home_.folder() + name; }
    std::shared_ptr<StorageTool> tool_ = newGsfStorageTool();
};

TEST_F(CompoundFileTest, ElementsSurviveReopeningAndNamesIgnoreCase) {
    std::shared_ptr<Storage> root, sub;
    std::shared_ptr<Stream> s;
    ASSERT_EQ(tool_->CreateStorageFile(path("a.stg"), kNew, root), 0);
    ASSERT_EQ(root->CreateStorage("Zeichnung", kNew, sub), 0);
    ASSERT_EQ(sub->CreateStream("DATA", kNew, s), 0);
    ASSERT_EQ(s->Put(0, Bytes{1, 2, 3}), 0);
    EXPECT_EQ(root->CreateStorage("ZEICHNUNG", kRW, sub), kFileAlreadyExists);
    root.reset();
    sub.reset();
    s.reset();

    ASSERT_EQ(tool_->OpenStorageFile(path("a.stg"), kRW, root), 0);
    ASSERT_EQ(root->OpenStorage("zeichnung", STGM_SHARE_EXCLUSIVE, sub), 0);
    ASSERT_EQ(sub->OpenStream("data", STGM_SHARE_EXCLUSIVE, s), 0);
    Bytes got(10);
    ASSERT_EQ(s->Get(0, got), 0);
    EXPECT_EQ(got, (Bytes{1, 2, 3}));
    EXPECT_EQ(s->Put(0, Bytes{9}), kAccessDenied);  // opened for reading
    EXPECT_EQ(root->OpenStorage("fehlt", STGM_SHARE_EXCLUSIVE, sub), kFileNotFound);
    EXPECT_EQ(root->RenameElement("fehlt", "neu"), kFileNotFound);
    EXPECT_EQ(root->DestroyElement("ZEICHNUNG"), 0);
    EXPECT_EQ(s->GetSize(*std::make_unique<int64_t>()), kReverted);
}

// A store whose name is as long as a folder takes is written through a
// temporary of a shortened name, and one a dead writer left goes.
TEST_F(CompoundFileTest, AStoreOfTheLongestNameIsWrittenAndDeadTemporariesGo) {
    const std::string name = std::string(251, 'S') + ".stg";
    const std::string dead = temporaryBeside(path(name.c_str()), "~stg", "0123456789ab");
    std::ofstream(dead) << "half a store";
    std::shared_ptr<Storage> root;
    std::shared_ptr<Stream> s;
    ASSERT_EQ(tool_->CreateStorageFile(path(name.c_str()), kNew, root), 0);
    ASSERT_EQ(root->CreateStream("DATA", kNew, s), 0);
    ASSERT_EQ(s->Put(0, Bytes{4, 5, 6}), 0);
    s.reset();
    root.reset();
    ASSERT_EQ(tool_->OpenStorageFile(path(name.c_str()), kRW, root), 0);
    ASSERT_EQ(root->OpenStream("data", STGM_SHARE_EXCLUSIVE, s), 0);
    Bytes got(10);
    ASSERT_EQ(s->Get(0, got), 0);
    EXPECT_EQ(got, (Bytes{4, 5, 6}));
    EXPECT_FALSE(std::ifstream(dead).good());
}

// A writer killed in a rewrite leaves its new file beside the store,
// held by nobody: the next client's open for writing removes it.
TEST_F(CompoundFileTest, ADeadWritersNewFileGoesAtTheNextOpen) {
    std::shared_ptr<Storage> root;
    ASSERT_EQ(tool_->CreateStorageFile(path("d.stg"), kNew, root), 0);
    root.reset();
    const std::string dead = besideName(path("d.stg"), "0123456789ab");
    std::ofstream(dead) << "half a store";
    ASSERT_TRUE(std::ifstream(dead).good());
    Apartment::reset();  // the next opener is another client, who never cleaned the folder
    ASSERT_EQ(tool_->OpenStorageFile(path("d.stg"), kRW, root), 0);
    EXPECT_FALSE(std::ifstream(dead).good());
}

// The file written through the file layer holds the bytes the encoder
// makes of the same tree: stores read and compared by other programs stay
// as they were.
TEST_F(CompoundFileTest, TheFileHoldsTheEncodersBytes) {
    std::shared_ptr<Storage> root, sub;
    std::shared_ptr<Stream> s;
    ASSERT_EQ(tool_->CreateStorageFile(path("b.stg"), kNew, root), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(root->CreateStorage("Z" + std::to_string(i), kNew, sub), 0);
        ASSERT_EQ(sub->CreateStream("DATA", kNew, s), 0);
        ASSERT_EQ(s->Put(0, Bytes(std::size_t(3000 + 70000 * i), uint8_t(i))), 0);
    }
    root.reset();
    sub.reset();
    s.reset();
    const Bytes file = fileBytes(path("b.stg"));
    Element tree;
    ASSERT_EQ(decodeCompound(file, tree), 0);
    Bytes encoded;
    ASSERT_EQ(encodeCompound(tree, encoded), 0);
    EXPECT_TRUE(encoded == file);
}

TEST_F(CompoundFileTest, BadNamesAreRefusedBeforeAnyWrite) {
    std::shared_ptr<Storage> root, sub;
    ASSERT_EQ(tool_->CreateStorageFile(path("n.stg"), kNew, root), 0);
    ASSERT_EQ(root->CreateStorage("gut", kNew, sub), 0);
    Bytes before = fileBytes(path("n.stg"));
    for (std::string name : {std::string(32, 'A'), std::string("a/b"), std::string("a\\b"), std::string("a:b"),
                             std::string("a!b"), std::string()}) {
        EXPECT_EQ(root->CreateStorage(name, kNew, sub), kInvalidName) << name;
        EXPECT_EQ(root->RenameElement("gut", name), kInvalidName) << name;
    }
    EXPECT_EQ(fileBytes(path("n.stg")), before);
    EXPECT_EQ(root->CreateStorage(std::string(31, 'A'), kNew, sub), 0);
    EXPECT_EQ(root->CreateStorage("x", 0x7777, sub), kInvalidFlag);
    root.reset();
    sub.reset();  // the last handle lets the file go
    ASSERT_EQ(tool_->OpenStorageFile(path("n.stg"), kRW, root), 0);
    std::vector<std::string> names;
    std::vector<bool> dirs;
    ASSERT_EQ(root->ElementNames(names, dirs), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"gut", std::string(31, 'A')}));
}

TEST_F(CompoundFileTest, ForeignFileIsRefusedAndLeftAlone) {
    const std::string p = path("fremd.stg");
    {
        std::ofstream out(p, std::ios::binary);
        out << "Dies ist keine Verbunddatei, nur Text.";
    }
    Bytes before = fileBytes(p);
    std::shared_ptr<Storage> root;
    EXPECT_EQ(tool_->OpenStorageFile(p, kRW, root), kInvalidHeader);
    EXPECT_EQ(tool_->CreateStorageFile(p, kRW, root), kFileAlreadyExists);
    EXPECT_EQ(fileBytes(p), before);
    EXPECT_EQ(tool_->OpenStorageFile(path("fehlt.stg"), kRW, root), kFileNotFound);
    // A missing folder is told as such, by the open as by the make.
    EXPECT_EQ(tool_->OpenStorageFile(path("kein/ordner.stg"), kRW, root), kPathNotFound);
    EXPECT_EQ(tool_->CreateStorageFile(path("kein/ordner.stg"), kNew, root), kPathNotFound);
}

TEST_F(CompoundFileTest, HoldIsExclusiveAcrossRewritesAndProcesses) {
    const std::string p = path("h.stg");
    std::shared_ptr<Storage> root, sub, other;
    ASSERT_EQ(tool_->CreateStorageFile(p, kNew, root), 0);
    EXPECT_EQ(tool_->OpenStorageFile(p, kRW, other), kShareViolation);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(root->CreateStorage("E" + std::to_string(i), kNew, sub), 0);
        int code = test::runForked([&] {
            std::shared_ptr<Storage> r;
            return newGsfStorageTool()->OpenStorageFile(p, kRW, r) - 30000;
        });
        EXPECT_EQ(code, kShareViolation - 30000);
    }
    EXPECT_EQ(tool_->CreateStorageFile(p, kNew, other), kShareViolation);
    root.reset();
    sub.reset();
    EXPECT_EQ(tool_->OpenStorageFile(p, kRW, other), 0);
}

TEST_F(CompoundFileTest, FailedRewriteKeepsFileAndTree) {
    const std::string p = path("f.stg");
    std::shared_ptr<Storage> root, sub;
    std::shared_ptr<Stream> s;
    ASSERT_EQ(tool_->CreateStorageFile(p, kNew, root), 0);
    ASSERT_EQ(root->CreateStorage("eins", kNew, sub), 0);
    ASSERT_EQ(sub->CreateStream("DATA", kNew, s), 0);
    ASSERT_EQ(s->Put(0, Bytes(100, 7)), 0);
    // A child whose files may not grow past 64 KiB: the rewrite fails, the
    // tree and the file stay as they were.
    int code = test::runForked([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {65536, 65536};
        setrlimit(RLIMIT_FSIZE, &limit);
        if (s->Put(0, Bytes(200000, 1)) != kMediumFull) return 1;
        Bytes got(1000);
        if (s->Get(0, got) != 0 || got != Bytes(100, 7)) return 2;
        std::shared_ptr<Storage> z;
        if (root->CreateStorage("zwei", kNew, z) != 0) return 3;  // a small change still works
        return 0;
    });
    EXPECT_EQ(code, 0);
    root.reset();
    sub.reset();
    s.reset();
    ASSERT_EQ(tool_->OpenStorageFile(p, kRW, root), 0);
    std::vector<std::string> names;
    std::vector<bool> dirs;
    ASSERT_EQ(root->ElementNames(names, dirs), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"eins", "zwei"}));
}

// A transacted storage writes nothing until its Commit, which replaces the
// element of its name with one rewrite; let go without a Commit, or with a
// Commit that fails, it leaves the store as it was.
TEST_F(CompoundFileTest, TransactedStorageReachesTheFileAtItsCommit) {
    const std::string p = path("t.stg");
    constexpr int32_t kHeld = STGM_TRANSACTED | kNew;
    std::shared_ptr<Storage> root, old, held, inner;
    std::shared_ptr<Stream> s, oldData;
    ASSERT_EQ(tool_->CreateStorageFile(p, kNew, root), 0);
    ASSERT_EQ(root->CreateStorage("eins", kNew, old), 0);
    ASSERT_EQ(old->CreateStream("DATA", kNew, oldData), 0);
    ASSERT_EQ(oldData->Put(0, Bytes{1, 2, 3}), 0);
    const Bytes before = fileBytes(p);

    ASSERT_EQ(root->CreateStorage("EINS", kHeld, held), 0);
    ASSERT_EQ(held->CreateStream("DATA", kNew, s), 0);
    ASSERT_EQ(s->Put(0, Bytes{9, 9}), 0);
    ASSERT_EQ(held->CreateStorage("innen", kNew, inner), 0);
    EXPECT_EQ(fileBytes(p), before);
    Bytes got(10);
    ASSERT_EQ(oldData->Get(0, got), 0);  // the tree still holds the old element
    EXPECT_EQ(got, (Bytes{1, 2, 3}));
    {
        std::shared_ptr<Storage> dropped;
        std::shared_ptr<Stream> ds;
        ASSERT_EQ(root->CreateStorage("zwei", kHeld, dropped), 0);
        ASSERT_EQ(dropped->CreateStream("DATA", kNew, ds), 0);
        ASSERT_EQ(ds->Put(0, Bytes{5}), 0);
    }
    EXPECT_EQ(fileBytes(p), before);

    // A child whose files may not grow past 64 KiB: the Commit fails and
    // the old element stays, in the tree and in the file.
    int code = test::runForked([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit {65536, 65536};
        setrlimit(RLIMIT_FSIZE, &limit);
        if (s->Put(0, Bytes(200000, 1)) != 0) return 1;
        if (held->Commit(0) != kMediumFull) return 2;
        Bytes kept(10);
        return oldData->Get(0, kept) == 0 && kept == Bytes{1, 2, 3} ? 0 : 3;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fileBytes(p), before);

    ASSERT_EQ(held->Commit(0), 0);
    ASSERT_EQ(oldData->Get(0, got), 0);  // handles go by name: now the new stream
    EXPECT_EQ(got, (Bytes{9, 9}));
    root.reset();
    old.reset();
    held.reset();
    inner.reset();
    s.reset();
    oldData.reset();
    ASSERT_EQ(tool_->OpenStorageFile(p, kRW, root), 0);
    std::vector<std::string> names;
    std::vector<bool> dirs;
    ASSERT_EQ(root->ElementNames(names, dirs), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"EINS"}));
    ASSERT_EQ(root->OpenStorage("eins", STGM_SHARE_EXCLUSIVE, held), 0);
    ASSERT_EQ(held->ElementNames(names, dirs), 0);
    EXPECT_EQ(names, (std::vector<std::string>{"DATA", "innen"}));
    ASSERT_EQ(held->OpenStream("DATA", STGM_SHARE_EXCLUSIVE, s), 0);
    got.assign(10, 0);
    ASSERT_EQ(s->Get(0, got), 0);
    EXPECT_EQ(got, (Bytes{9, 9}));
}

TEST_F(CompoundFileTest, TwinFailsTheChosenCall) {
    auto faulty = std::make_shared<FaultyStorageTool>(tool_);
    std::shared_ptr<Storage> root, sub;
    ASSERT_EQ(faulty->CreateStorageFile(path("t.stg"), kNew, root), 0);
    faulty->failCall(2, kMediumFull);
    EXPECT_EQ(root->CreateStorage("eins", kNew, sub), 0);
    EXPECT_EQ(root->CreateStorage("zwei", kNew, sub), kMediumFull);
    EXPECT_TRUE(faulty->plan().hit);
    std::vector<std::string> names;
    std::vector<bool> dirs;
    ASSERT_EQ(root->ElementNames(names, dirs), 0);
    EXPECT_EQ(names, std::vector<std::string>{"eins"});
}

// The file layer's refusals as the store shows them; a failure of the
// device is a read or a write fault by what was being done.
TEST(StorageErrorsTest, RefusalsOfTheFileLayerMapToStorageNumbers) {
    struct Case {
        int32_t code;
        bool writing;
        int32_t number;
    };
    const Case cases[] = {{err::kFileNotFound, false, 30002}, {err::kPathNotFound, false, 30003},
                          {err::kTooManyFiles, false, 30004}, {err::kPathFileAccess, true, 30005},
                          {err::kOutOfMemory, false, 30008},  {err::kPermissionDenied, false, 30032},
                          {err::kFileExists, true, 30080},    {err::kDiskFull, true, 30112},
                          {err::kBadFileName, false, 30252},  {err::kDeviceIo, true, 30029},
                          {err::kDeviceIo, false, 30030},     {err::kRenameAcrossDisks, true, 30253}};
    for (const Case& c : cases) EXPECT_EQ(storageErrorOf(Status::Error(c.code), c.writing), c.number) << c.code;
}

}  // namespace
}  // namespace bau::stg
