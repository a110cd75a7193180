// The names of the level configuration's messages (data/LevelMap.proto), for headers that only
// hand them around by pointer or reference. A file that reads or writes their fields includes
// data/LevelMap.pb.h, which brings the generated classes and protobuf's runtime with them.
#pragma once

class LevelMap;
class ProtoLevel;
class ProtoFortune;
class ProtoHammerPower;
class ProtoHammerSize;
class ProtoHammerGold;
class ProtoKeyReward;
class ProtoHammerSkin;
class ProtoHammerSkinCost;

namespace google::protobuf {
template <typename Element>
class RepeatedPtrField;
}
