#!/usr/bin/env python3
"""Makes the golden enciphered data files of the tests.

Twofish is written out here from the cipher's published description and
checked against its published test vectors before anything is written;
SHA-512 is Python's own. Nothing of the program's code is used.

Usage: make_cipher_golden.py FOLDER
"""
import hashlib
import os
import sys

# The test reads these with the same salt, pass phrase and plain text.
SALT = bytes([0x5A, 0x13, 0xC7, 0x00, 0xFF, 0x80, 0x42, 0x9E])
PASS_PHRASE = "金色phrase".encode("gbk")
LENGTHS = (13, 8245)  # a partial block only; two pieces, whole blocks and a partial one


def plain_text(length):
    return bytes((i * 31 + 7) % 251 for i in range(length))


# --- Twofish -----------------------------------------------------------------

Q_TABLES = (
    ((0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4),
     (0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD),
     (0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1),
     (0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA)),
    ((0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5),
     (0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8),
     (0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF),
     (0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA)),
)

MDS = ((0x01, 0xEF, 0x5B, 0x5B),
       (0x5B, 0xEF, 0xEF, 0x01),
       (0xEF, 0x5B, 0x01, 0xEF),
       (0xEF, 0x01, 0xEF, 0x5B))
MDS_POLY = 0x169

RS = ((0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E),
      (0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5),
      (0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19),
      (0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03))
RS_POLY = 0x14D

MASK = 0xFFFFFFFF


def rol(x, n):
    return ((x << n) | (x >> (32 - n))) & MASK


def ror(x, n):
    return ((x >> n) | (x << (32 - n))) & MASK


def gf_mul(a, b, poly):
    product = 0
    while b:
        if b & 1:
            product ^= a
        a <<= 1
        if a & 0x100:
            a ^= poly
        b >>= 1
    return product


def mat_mul(matrix, vector, poly):
    out = []
    for row in matrix:
        value = 0
        for m, v in zip(row, vector):
            value ^= gf_mul(m, v, poly)
        out.append(value)
    return out


def make_q(tables):
    t0, t1, t2, t3 = tables

    def ror4(x):
        return ((x >> 1) | (x << 3)) & 0xF

    def q(x):
        a, b = x >> 4, x & 0xF
        a, b = a ^ b, a ^ ror4(b) ^ ((8 * a) & 0xF)
        a, b = t0[a], t1[b]
        a, b = a ^ b, a ^ ror4(b) ^ ((8 * a) & 0xF)
        a, b = t2[a], t3[b]
        return (b << 4) | a

    return [q(x) for x in range(256)]


Q0 = make_q(Q_TABLES[0])
Q1 = make_q(Q_TABLES[1])


def byte(word, i):
    return (word >> (8 * i)) & 0xFF


def word(four):
    return four[0] | (four[1] << 8) | (four[2] << 16) | (four[3] << 24)


def h(x, words):
    y = [byte(x, i) for i in range(4)]
    if len(words) == 4:
        y = [Q1[y[0]] ^ byte(words[3], 0), Q0[y[1]] ^ byte(words[3], 1),
             Q0[y[2]] ^ byte(words[3], 2), Q1[y[3]] ^ byte(words[3], 3)]
    if len(words) >= 3:
        y = [Q1[y[0]] ^ byte(words[2], 0), Q1[y[1]] ^ byte(words[2], 1),
             Q0[y[2]] ^ byte(words[2], 2), Q0[y[3]] ^ byte(words[2], 3)]
    l0, l1 = words[0], words[1]
    y = [Q1[Q0[Q0[y[0]] ^ byte(l1, 0)] ^ byte(l0, 0)],
         Q0[Q0[Q1[y[1]] ^ byte(l1, 1)] ^ byte(l0, 1)],
         Q1[Q1[Q0[y[2]] ^ byte(l1, 2)] ^ byte(l0, 2)],
         Q0[Q1[Q1[y[3]] ^ byte(l1, 3)] ^ byte(l0, 3)]]
    return word(mat_mul(MDS, y, MDS_POLY))


class Twofish:
    def __init__(self, key):
        k = len(key) // 8
        m = [word(key[4 * i:4 * i + 4]) for i in range(2 * k)]
        even, odd = m[0::2], m[1::2]
        self.s = [word(mat_mul(RS, key[8 * i:8 * i + 8], RS_POLY)) for i in range(k)][::-1]
        rho = 0x01010101
        self.k = []
        for i in range(20):
            a = h((2 * i * rho) & MASK, even)
            b = rol(h(((2 * i + 1) * rho) & MASK, odd), 8)
            self.k += [(a + b) & MASK, rol((a + 2 * b) & MASK, 9)]

    def encrypt(self, block):
        k = self.k
        r = [word(block[4 * i:4 * i + 4]) ^ k[i] for i in range(4)]
        for rnd in range(16):
            t0 = h(r[0], self.s)
            t1 = h(rol(r[1], 8), self.s)
            f0 = (t0 + t1 + k[2 * rnd + 8]) & MASK
            f1 = (t0 + 2 * t1 + k[2 * rnd + 9]) & MASK
            r = [ror(r[2] ^ f0, 1), rol(r[3], 1) ^ f1, r[0], r[1]]
        out = [r[2] ^ k[4], r[3] ^ k[5], r[0] ^ k[6], r[1] ^ k[7]]
        return b"".join(w.to_bytes(4, "little") for w in out)


def check_vectors():
    zero = bytes(16)
    vectors = [
        (bytes(32), "57FF739D4DC92C1BD7FC01700CC8216F"),
        (bytes.fromhex("0123456789ABCDEFFEDCBA987654321000112233445566778899AABBCCDDEEFF"),
         "37527BE0052334B89F0CFCCAE87CFA20"),
    ]
    for key, expected in vectors:
        got = Twofish(key).encrypt(zero).hex().upper()
        if got != expected:
            sys.exit("Twofish vector failed: %s, expected %s" % (got, expected))


# --- the enciphered data file --------------------------------------------------

def xor(a, b):
    return bytes(x ^ y for x, y in zip(a, b))


def encipher(salt, pass_phrase, plain):
    cipher = Twofish(hashlib.sha512(salt + pass_phrase).digest()[:32])
    chain = cipher.encrypt(bytes(16))
    out = bytearray(salt)
    whole = len(plain) - len(plain) % 16
    for i in range(0, whole, 16):
        chain = cipher.encrypt(xor(plain[i:i + 16], chain))
        out += chain
    if whole < len(plain):
        out += xor(plain[whole:], cipher.encrypt(chain))
    return bytes(out)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().splitlines()[-1])
    check_vectors()
    for length in LENGTHS:
        name = os.path.join(sys.argv[1], "enciphered-%d.dat" % length)
        with open(name, "wb") as f:
            f.write(encipher(SALT, PASS_PHRASE, plain_text(length)))
        print(name)


if __name__ == "__main__":
    main()
