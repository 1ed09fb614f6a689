// The platform layer of this build with a pseudo-terminal as standard input
// or output: the console code page 1251 is converted at the terminal, in both
// directions, in the C.UTF-8 locale.
#include "console/system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace lnseries::test {
namespace {

// A pseudo-terminal in raw mode, so that bytes pass it unchanged, whose end
// stands in for a standard descriptor while the object lives.
class TerminalAsStandard {
    static int above_standard(int fd)
    {
        if (fd < 0) return fd;
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        close(fd);
        return moved;
    }

public:
    explicit TerminalAsStandard(int fd) : fd_(fd)
    {
        setenv("LC_ALL", "C.UTF-8", 1);
        // Above the standard numbers, which the test's own run may leave closed.
        master_ = above_standard(posix_openpt(O_RDWR | O_NOCTTY));
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const int slave = above_standard(open(ptsname(master_), O_RDWR | O_NOCTTY));
        if (slave < 0) return;
        termios mode;
        tcgetattr(slave, &mode);
        cfmakeraw(&mode);
        tcsetattr(slave, TCSANOW, &mode);
        saved_ = fcntl(fd, F_DUPFD_CLOEXEC, 3);
        ok_ = dup2(slave, fd) == fd;
        close(slave);
    }
    ~TerminalAsStandard()
    {
        if (saved_ >= 0) {
            dup2(saved_, fd_);
            close(saved_);
        } else {
            close(fd_);
        }
        if (master_ >= 0) close(master_);
        unsetenv("LC_ALL");
    }

    bool ok() const { return ok_; }

    // What the terminal was sent, read until `size` bytes or a quiet second.
    std::string shown(std::size_t size)
    {
        std::string data;
        pollfd p{master_, POLLIN, 0};
        while (data.size() < size && poll(&p, 1, 1000) > 0) {
            char buf[1024];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n <= 0) break;
            data.append(buf, static_cast<std::size_t>(n));
        }
        return data;
    }

    void type(const std::string& text) { ASSERT_EQ(write(master_, text.data(), text.size()), ssize_t(text.size())); }

private:
    int fd_;
    int master_ = -1;
    int saved_ = -1;
    bool ok_ = false;
};

TEST(TerminalIoTest, OutputIsShownInUtf8WithAQuestionMarkForTheUnassignedByte)
{
    System& system = host_system();
    system.set_console_output_cp(1251);
    // "Введите х" (Cyrillic х), then the unassigned byte 0x98 and CR LF.
    const std::string bytes = "\xC2\xE2\xE5\xE4\xE8\xF2\xE5 \xF5\x98\r\n";
    const std::string expected = "Введите х?\r\n";
    std::uint32_t error = 1;
    std::string shown;
    {
        TerminalAsStandard terminal(STDOUT_FILENO);
        ASSERT_TRUE(terminal.ok());
        error = system.write(system.std_handle(StdStream::output), bytes.data(), bytes.size());
        shown = terminal.shown(expected.size());
    }
    EXPECT_EQ(error, 0U);
    EXPECT_EQ(shown, expected);
}

TEST(TerminalIoTest, TypedTextArrivesInCp1251AndASplitCharacterStaysWhole)
{
    System& system = host_system();
    system.set_console_input_cp(1251);
    TerminalAsStandard terminal(STDIN_FILENO);
    ASSERT_TRUE(terminal.ok());
    const Handle in = system.std_handle(StdStream::input);
    char buf[128];

    // "д" is D0 B4 at the terminal: a one-byte read takes half of it and
    // must read on; the second "д" waits converted for the next read.
    terminal.type("\xD0\xB4\xD0\xB4");
    for (int i = 0; i < 2; ++i) {
        const ReadResult r = system.read(in, buf, 1);
        EXPECT_EQ(r.error, 0U);
        ASSERT_EQ(r.count, 1U);
        EXPECT_EQ(buf[0], '\xE4') << "letter " << i;
    }

    // "0,5 € 日" and LF: the euro sign is 0x88 in CP1251; the CJK letter is not there.
    terminal.type("0,5 \xE2\x82\xAC \xE6\x97\xA5\n");
    const ReadResult r = system.read(in, buf, sizeof buf);
    EXPECT_EQ(r.error, 0U);
    EXPECT_EQ(std::string(buf, r.count), "0,5 \x88 ?\n");
}

} // namespace
} // namespace lnseries::test
