/*
 * Runs another program to its end and returns its exit status with everything it wrote to standard
 * output and standard error. The output comes through a pipe, or through outputFile when one is
 * named. A helper splits a command line into words.
 */
#include "engine/testing/Program.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace engine {
namespace testkit {

// program is passed to execve as a path, with no search of PATH. Status 127 can mean that execve
// failed; r.status keeps its initial value when the pipe or fork fails or a signal ends the child.
ProgramRun runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& outputFile,
                      const std::vector<std::string>& env) {
    ProgramRun r;
    // Everything the child needs is made before the fork: a thread of the test (a server, a
    // loader) may hold the allocator's lock at that moment, and the child would wait for it for ever.
    std::vector<std::string> environment;
    for (char** e = environ; e && *e; ++e) environment.emplace_back(*e);
    for (const std::string& e : env) {
        size_t eq = e.find('=');
        std::string name = e.substr(0, eq);
        // "NAME=value" replaces a variable, while "NAME" or "NAME=" removes it.
        bool removed = eq == std::string::npos || eq + 1 == e.size();
        for (auto it = environment.begin(); it != environment.end();) {
            // Including the "=" keeps "PATH" from matching "PATHS=x".
            if (it->compare(0, name.size() + 1, name + "=") == 0) it = environment.erase(it);
            else ++it;
        }
        if (!removed) environment.push_back(e);
    }
    std::vector<char*> envp;
    // Pointers are taken only once the list is complete, as growing it could move the strings.
    for (std::string& e : environment) envp.push_back(&e[0]);
    envp.push_back(nullptr);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    const bool piped = outputFile.empty();
    int pipeFds[2] = {-1, -1};
    if (piped && ::pipe(pipeFds) != 0) return r;
    // What the test printed so far must not reach the child's copy of the buffers.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    if (pid == 0) {
        int fd = piped ? pipeFds[1] : ::open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        if (piped) {
            ::close(pipeFds[0]);
            ::close(pipeFds[1]);
        }
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    // The parent gives up its write end first, or read would never report the end. Reading comes
    // before waitpid because a child blocked on a full pipe could not exit.
    if (piped) {
        ::close(pipeFds[1]);
        char buffer[4096];
        ssize_t n;
        while (pid > 0 && ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))) {
            if (n > 0) r.output.append(buffer, static_cast<size_t>(n));
        }
        ::close(pipeFds[0]);
    }
    int status = 0;
    if (pid > 0) {
        pid_t done;
        while ((done = ::waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (done == pid && WIFEXITED(status)) r.status = WEXITSTATUS(status);
    }
    // The file is read only after the child has been waited for.
    if (!piped) {
        std::ifstream in(outputFile);
        std::stringstream ss;
        ss << in.rdbuf();
        r.output = ss.str();
    }
    return r;
}

// Splits at whitespace only; quotes are ordinary characters, and blank text gives an empty list.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

}  // namespace testkit
}  // namespace engine
