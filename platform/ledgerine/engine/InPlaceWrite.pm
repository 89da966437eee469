# A write of a JPEG's EXIF texts that keep their length (a shift of its dates, say), for the engine's server:
# the new copy is the file with those bytes changed where they lie, instead of the library parsing every
# directory of the file again to build it. It is taken only for a file that the write's client has read as
# it is now (its identity, which the server checks first), and only where the library would change those
# bytes alone: each value one text of IFD0 or the EXIF IFD that the file holds once, of the same length, set
# with no condition; anything else goes through the library's writer. The server loads this only to write.
package InPlaceWrite;
use strict;
use warnings;

use Fcntl qw(O_RDONLY);

# The segments before a JPEG's picture are read at most this far.
my $headLimit = 1 << 18;
# The directories whose texts may change in place, and the pointers to those below IFD0.
my %subdirectories = (0x8769 => 'ExifIFD', 0x8825 => 'GPS', 0xa005 => 'InteropIFD');
my %inPlace = (IFD0 => 1, ExifIFD => 1);
# What the library's record of a new value may hold for a plain replacement.
my %plainFields = map { $_ => 1 } qw(IsNVH IsCreating CreateGroups TagInfo Value WantGroup WriteGroup);

# The texts of the EXIF of a JPEG whose first bytes are `head`: "DIRECTORY:TAG" => [where its bytes lie in
# the file, their count], and "TAG" => how many directories hold that tag. None for what is not a JPEG with
# one EXIF segment before its picture, whose directories are whole and each met once.
sub texts {
    my ($head) = @_;
    return undef unless substr($head, 0, 2) eq "\xff\xd8";
    my ($at, $exif) = (2);
    while (1) {
        return undef if $at + 4 > length $head or substr($head, $at, 1) ne "\xff";
        my ($marker, $length) = unpack('C n', substr($head, $at + 1, 3));
        last if $marker == 0xda;
        return undef if $marker == 0xd9 or $marker < 0xc0 or $length < 2;
        if ($marker == 0xe1 and substr($head, $at + 4, 6) eq "Exif\0\0") {
            return undef if defined $exif;
            $exif = [$at + 10, $length - 8];
        }
        $at += 2 + $length;
    }
    return undef unless $exif and $$exif[0] + $$exif[1] <= length $head;
    return tiffTexts(substr($head, $$exif[0], $$exif[1]), $$exif[0]);
}

sub tiffTexts {
    my ($tiff, $base) = @_;
    my $order = substr($tiff, 0, 2);
    my ($u16, $u32) = $order eq 'II' ? ('v', 'V') : $order eq 'MM' ? ('n', 'N') : return undef;
    return undef unless length($tiff) >= 8 and unpack($u16, substr($tiff, 2, 2)) == 42;
    my (%texts, %seen);
    my @directories = (['IFD0', unpack($u32, substr($tiff, 4, 4))]);
    while (my $directory = shift @directories) {
        my ($name, $start) = @$directory;
        return undef if $seen{$start}++ or $start < 8 or $start + 2 > length $tiff;
        my $count = unpack($u16, substr($tiff, $start, 2));
        return undef if $start + 2 + 12 * $count + 4 > length $tiff;
        for my $index (0 .. $count - 1) {
            my $entry = $start + 2 + 12 * $index;
            my ($tag, $type, $items, $value) = unpack("$u16 $u16 $u32 a4", substr($tiff, $entry, 12));
            if ($name eq 'IFD0' and $subdirectories{$tag} and $tag != 0xa005
                or $name eq 'ExifIFD' and $tag == 0xa005) {
                push @directories, [$subdirectories{$tag}, unpack($u32, $value)];
                next;
            }
            ++$texts{$tag};
            next unless $type == 2;
            my $at = $items <= 4 ? $entry + 8 : unpack($u32, $value);
            return undef if $at + $items > length $tiff or exists $texts{"$name:$tag"};
            $texts{"$name:$tag"} = [$base + $at, $items];
        }
        # IFD1, the thumbnail's, holds some of the same tags.
        if ($name eq 'IFD0') {
            my $next = unpack($u32, substr($tiff, $start + 2 + 12 * $count, 4));
            push @directories, ['IFD1', $next] if $next;
        }
    }
    return \%texts;
}

# The bytes the writer's new values put in place of the file's, [where, new bytes] each; none when the
# library would do more than that.
sub changes {
    my ($writer, $head) = @_;
    my $values = $$writer{NEW_VALUE} || {};
    return undef if !%$values or %{$$writer{DEL_GROUP} || {}};
    my $texts = texts($head) // return undef;
    my $exifTable = Image::ExifTool::GetTagTable('Image::ExifTool::Exif::Main');
    my @changes;
    for my $newValue (values %$values) {
        return undef if grep { !$plainFields{$_} } keys %$newValue;
        my ($tagInfo, $group, $items) = @$newValue{qw(TagInfo WriteGroup Value)};
        return undef unless $$tagInfo{Table} and $$tagInfo{Table} == $exifTable and $inPlace{$group // ''};
        my $format = $$tagInfo{Writable} // $$exifTable{WRITABLE} // '';
        return undef unless $format eq 'string' and ref $items eq 'ARRAY' and @$items == 1;
        my ($text, $tag) = ($$items[0], $$tagInfo{TagID});
        # A tag that another directory holds too, which the library might also change.
        return undef unless defined $text and !ref $text and $text =~ /^[\x20-\x7e]*\z/ and ($$texts{$tag} // 0) == 1;
        my $place = $$texts{"$group:$tag"} // return undef;
        my ($at, $length) = @$place;
        return undef unless length($text) + 1 == $length;
        push @changes, [$at, "$text\0"];
    }
    return \@changes;
}

# Writes the file's copy to `output` with the writer's new values in place, and returns the library's
# result for it (1 written, as the library's writer says even of a value set to what the file holds; 0
# failed); none, with nothing written, when the write is not one for this.
sub write {
    my ($writer, $target, $output) = @_;
    sysopen(my $input, $target, O_RDONLY) or return undef;
    my $head = '';
    1 while length($head) < $headLimit and sysread($input, $head, $headLimit - length($head), length($head));
    my $changes = changes($writer, $head);
    return undef unless $changes;
    substr($head, $$_[0], length($$_[1]), $$_[1]) for @$changes;
    print $output $head or return 0;
    SafeReplacement::syscallsLoaded();
    return tied(*$output)->copyRest($input) ? 1 : 0;
}

1;
