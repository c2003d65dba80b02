/*
 * Maps each disconnect cause to a fixed English phrase, returned as a string literal that lives as
 * long as the program, so a caller may keep the pointer and must not free it.
 */
#include "engine/net/protocol.h"

namespace engine::net {

const char* DisconnectCauseText(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::ConnectionLost: return "connection lost";
    case DisconnectCause::ClientDisconnect: return "client disconnected";
    case DisconnectCause::MaxConcurrentUsers: return "maximum concurrent users reached";
    case DisconnectCause::UnknownApplication: return "unknown application id";
    case DisconnectCause::ProtocolMismatch: return "protocol version mismatch";
    case DisconnectCause::ServerShutdown: return "server shut down";
    case DisconnectCause::NoHello: return "no hello in time";
    case DisconnectCause::ConnectFailed: return "connection failed";
    case DisconnectCause::BadHello: return "hello refused: a name is empty, too long or not clean text";
  }
  // Every current member returns above, so only a number outside the enum, such as 9 cast to it,
  // or a member added without a case gets here.
  return "unknown cause";
}

}  // namespace engine::net
