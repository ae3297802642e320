#include <windows.h>

#include <QDir>
#include <memory>
#include <vector>

#include "app/single_instance_peer.h"

namespace vordane {
namespace {

// Windows names a user by a security identifier, not a number: this program's user is 0, any other 1.
constexpr SingleInstance::UserId kThisUser = 0;
constexpr SingleInstance::UserId kAnotherUser = 1;

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// The token user (its security identifier and attributes) of the process `processId`, empty when it
// cannot be read.
std::vector<unsigned char> TokenUserOf(DWORD processId) {
  const Handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
  HANDLE token = nullptr;
  if (!process || !OpenProcessToken(process.get(), TOKEN_QUERY, &token)) return {};
  const Handle tokenOwner(token);
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> user(size);
  if (size == 0 || !GetTokenInformation(token, TokenUser, user.data(), size, &size)) return {};
  return user;
}

PSID SidOf(std::vector<unsigned char>& tokenUser) { return reinterpret_cast<TOKEN_USER*>(tokenUser.data())->User.Sid; }

}  // namespace

// Qt's server pipe with UserAccessOption admits only its own user; the client asks who serves.
bool HeldByAnotherUser(const QString&, SingleInstance::UserId) { return false; }

// The process at the other end of the pipe, and its user's security identifier against this program's.
std::optional<SingleInstance::UserId> PeerUser(const QLocalSocket& socket) {
  const auto pipe = reinterpret_cast<HANDLE>(socket.socketDescriptor());
  DWORD flags = 0;
  ULONG peer = 0;
  if (!GetNamedPipeInfo(pipe, &flags, nullptr, nullptr, nullptr)) return std::nullopt;
  const bool found = (flags & PIPE_SERVER_END) != 0 ? GetNamedPipeClientProcessId(pipe, &peer)
                                                    : GetNamedPipeServerProcessId(pipe, &peer);
  if (!found) return std::nullopt;
  std::vector<unsigned char> theirs = TokenUserOf(peer);
  std::vector<unsigned char> ours = TokenUserOf(GetCurrentProcessId());
  if (theirs.empty() || ours.empty()) return std::nullopt;
  return EqualSid(SidOf(theirs), SidOf(ours)) ? kThisUser : kAnotherUser;
}

SingleInstance::UserId SingleInstance::CurrentUser() { return kThisUser; }

QString SingleInstance::DefaultServerName() { return QStringLiteral("set_vordane2022-") + QDir::home().dirName(); }

}  // namespace vordane
