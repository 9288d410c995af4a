# A sender on a second host, for the OSC server's tests: writes each message given as
# "ADDRESS" or "ADDRESS=VALUE" to HOST PORT over UDP and prints the "data" of each answer's JSON,
# or "-" when none comes within a second, one line per message.
#   python3 osc_stranger.py HOST PORT MESSAGE...
import json, socket, struct, sys
family = socket.AF_INET6 if ":" in sys.argv[1] else socket.AF_INET
sock = socket.socket(family, socket.SOCK_DGRAM)
sock.settimeout(1.0)
def pad(b):
    b += b"\0"
    return b + b"\0" * (-len(b) % 4)
def message(address, *args):
    tags, data = ",", b""
    for a in args:
        if isinstance(a, str): tags += "s"; data += pad(a.encode())
        else: tags += "i"; data += struct.pack(">i", a)
    return pad(address.encode()) + pad(tags.encode()) + data
for step in sys.argv[3:]:
    parts = step.split("=")
    args = [] if len(parts) == 1 else [int(parts[1])] if parts[1].isdigit() and parts[0] != "/connect" else [parts[1]]
    sock.sendto(message(parts[0], *args), (sys.argv[1], int(sys.argv[2])))
    try:
        packet = sock.recv(9000)
        print(json.loads(packet[packet.index(b",s") + 4:].rstrip(b"\0").decode())["data"], flush=True)
    except socket.timeout:
        print("-", flush=True)
