// Times a second launch from the moment it is started. With --listen it plays the running instance
// on the link's socket (accepts, reads the frames, answers each with "accepted") and prints when the
// first message arrived; with --instance it also prints when that process ended. Always prints when
// the second launch itself ended. All in milliseconds on one line, as "sent ended gone" with "-" for
// what was not asked.
// Usage: second_launch [--listen SOCKET] [--instance PID] program [arguments...]
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int listenOn(const char *path)
{
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path, sizeof(address.sun_path) - 1);
    unlink(path);
    if (server < 0 || bind(server, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
        || listen(server, 4) != 0) {
        std::perror("second_launch: listen");
        return -1;
    }
    return server;
}

} // namespace

int main(int argc, char **argv)
{
    const char *socketPath = nullptr;
    long instance = 0;
    int first = 1;
    for (; first + 1 < argc; first += 2) {
        if (std::strcmp(argv[first], "--listen") == 0)
            socketPath = argv[first + 1];
        else if (std::strcmp(argv[first], "--instance") == 0)
            instance = std::strtol(argv[first + 1], nullptr, 10);
        else
            break;
    }
    if (first >= argc) {
        std::fprintf(
            stderr, "usage: second_launch [--listen SOCKET] [--instance PID] program [arguments...]\n");
        return 2;
    }
    const int server = socketPath ? listenOn(socketPath) : -1;
    if (socketPath && server < 0)
        return 2;
    // Opened before the launch, so an instance that ends at once is still seen ending.
    const int instanceHandle = instance > 0 ? int(syscall(SYS_pidfd_open, pid_t(instance), 0)) : -1;

    const auto started = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[first], argv + first);
        _exit(127);
    }
    const auto ms = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - started).count(); };

    double sent = -1;
    double ended = -1;
    double gone = -1;
    if (server >= 0) {
        // The launch first probes (connects and hangs up), then connects again with the frames;
        // each connection is read until it hangs up, every whole frame answered "accepted".
        // A launch that ends without connecting (it failed) ends the wait too.
        const int childHandle = int(syscall(SYS_pidfd_open, child, 0));
        const auto nextConnection = [server, childHandle] {
            pollfd wait[2] = { { server, POLLIN, 0 }, { childHandle, POLLIN, 0 } };
            if (poll(wait, childHandle >= 0 ? 2 : 1, 5000) < 1 || !(wait[0].revents & POLLIN))
                return -1;
            return accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        };
        for (int connection = nextConnection(); connection >= 0;) {
            std::string buffer;
            bool framed = false;
            char chunk[4096];
            ssize_t got = 0;
            while ((got = read(connection, chunk, sizeof(chunk))) > 0) {
                buffer.append(chunk, size_t(got));
                while (buffer.size() >= 4) {
                    const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.data());
                    const std::uint32_t length = (std::uint32_t(bytes[0]) << 24)
                        | (std::uint32_t(bytes[1]) << 16) | (std::uint32_t(bytes[2]) << 8) | bytes[3];
                    if (buffer.size() < 4 + size_t(length))
                        break;
                    if (sent < 0)
                        sent = ms();
                    framed = true;
                    buffer.erase(0, 4 + size_t(length));
                    const char accepted = 1;
                    [[maybe_unused]] const ssize_t written = write(connection, &accepted, 1);
                }
            }
            close(connection);
            connection = framed ? -1 : nextConnection();
        }
        if (childHandle >= 0)
            close(childHandle);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ended = ms();
    if (instanceHandle >= 0) {
        pollfd wait = { instanceHandle, POLLIN, 0 };
        if (poll(&wait, 1, 10000) == 1)
            gone = ms();
    }
    if (socketPath)
        unlink(socketPath);

    const auto figure = [](double value) {
        char text[32] = "-";
        if (value >= 0)
            std::snprintf(text, sizeof(text), "%.1f", value);
        return std::string(text);
    };
    std::printf("%s %s %s\n", figure(sent).c_str(), figure(ended).c_str(), figure(gone).c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : 1;
}
