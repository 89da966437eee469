#!/usr/bin/perl
# Gives a JPEG a large preview as cameras store one: the preview's JPEG after the photo's end, and an APP2
# "MPF" segment (the multi-picture index: the photo itself and the preview, a large thumbnail) right
# after the photo's APP1 segments, whose offsets count from that segment's TIFF header.
#   with_preview.pl PHOTO PREVIEW OUT
use strict;
use warnings;

my ($photoFile, $previewFile, $outFile) = @ARGV;
die "usage: with_preview.pl PHOTO PREVIEW OUT\n" unless defined $outFile;
sub slurp { open(my $in, '<:raw', $_[0]) or die "$_[0]: $!\n"; local $/; return scalar <$in> }
my ($photo, $preview) = (slurp($photoFile), slurp($previewFile));
die "$photoFile is not a JPEG\n" unless substr($photo, 0, 2) eq "\xff\xd8";

# Where the segments after the APP1s begin.
my $at = 2;
while (substr($photo, $at, 2) eq "\xff\xe1" or substr($photo, $at, 2) eq "\xff\xe0") {
    $at += 2 + unpack('n', substr($photo, $at + 2, 2));
}

# The index: a little-endian TIFF header, one IFD of three entries, then the two 16-byte image entries.
my $entries = 3;
my $ifdEnd = 8 + 2 + 12 * $entries + 4;
my $segmentLength = 2 + 4 + $ifdEnd + 32;           # length field, "MPF\0", the index
my $photoSize = length($photo) + 2 + $segmentLength; # the photo with the new segment
my $previewOffset = $photoSize - ($at + 2 + 2 + 4);  # from the TIFF header to the preview
my $index = "II*\0" . pack('V', 8) . pack('v', $entries)
    . pack('vvVa4', 0xb000, 7, 4, '0100')               # version
    . pack('vvVV', 0xb001, 4, 1, 2)                     # number of images
    . pack('vvVV', 0xb002, 7, 32, $ifdEnd)              # the entries, after the IFD
    . pack('V', 0)
    . pack('VVVvv', 0x20030000, $photoSize, 0, 0, 0)    # the photo: representative, baseline primary
    . pack('VVVvv', 0x00010002, length($preview), $previewOffset, 0, 0); # a large thumbnail
my $segment = "\xff\xe2" . pack('n', $segmentLength) . "MPF\0" . $index;
open(my $out, '>:raw', $outFile) or die "$outFile: $!\n";
print $out substr($photo, 0, $at), $segment, substr($photo, $at), $preview;
close($out) or die "$outFile: $!\n";
