// The room service: lobby, rooms and relay.
