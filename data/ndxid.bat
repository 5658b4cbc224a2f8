melodrion-resort --by identity Melodrion.dat
