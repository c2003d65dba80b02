/*
 * Turns a message id into the text that shows up in decode errors and logs: DecodeAs passes it on
 * to DecodeBody, which builds errors such as "CreateRoom.name" from it, and the client uses it to
 * say which operation the server refused.
 */
#include "engine/net/message_codec.h"

namespace engine::net::detail {

// The results are string literals, so the pointer stays valid for the whole run and must not be
// freed. Leaving out a default label lets a compiler that warns about unhandled enumerators point
// at an id added without a name.
const char* MessageName(MessageId id) {
  switch (id) {
    case MessageId::Hello: return "Hello";
    case MessageId::JoinLobby: return "JoinLobby";
    case MessageId::LeaveLobby: return "LeaveLobby";
    case MessageId::ListRooms: return "ListRooms";
    case MessageId::CreateRoom: return "CreateRoom";
    case MessageId::JoinRoom: return "JoinRoom";
    case MessageId::LeaveRoom: return "LeaveRoom";
    case MessageId::SetProperty: return "SetProperty";
    case MessageId::Instantiate: return "Instantiate";
    case MessageId::Destroy: return "Destroy";
    case MessageId::TransferOwnership: return "TransferOwnership";
    case MessageId::Call: return "Call";
    case MessageId::RaiseEvent: return "RaiseEvent";
    case MessageId::Welcome: return "Welcome";
    case MessageId::JoinedLobby: return "JoinedLobby";
    case MessageId::LeftLobby: return "LeftLobby";
    case MessageId::RoomList: return "RoomList";
    case MessageId::OperationFailed: return "OperationFailed";
    case MessageId::JoinedRoom: return "JoinedRoom";
    case MessageId::LeftRoom: return "LeftRoom";
    case MessageId::PlayerEntered: return "PlayerEntered";
    case MessageId::PlayerLeft: return "PlayerLeft";
    case MessageId::MasterSwitched: return "MasterSwitched";
    case MessageId::PropertyChanged: return "PropertyChanged";
    case MessageId::Instantiated: return "Instantiated";
    case MessageId::Destroyed: return "Destroyed";
    case MessageId::OwnershipChanged: return "OwnershipChanged";
    case MessageId::CallDelivered: return "CallDelivered";
    case MessageId::EventDelivered: return "EventDelivered";
    case MessageId::MoveToShard: return "MoveToShard";
    case MessageId::TransformState: return "TransformState";
    case MessageId::TransformDelivered: return "TransformDelivered";
  }
  // Reached by a value that matches no enumerator, which is possible because ids are cast from
  // numbers read off the wire.
  return "message";
}

}  // namespace engine::net::detail
